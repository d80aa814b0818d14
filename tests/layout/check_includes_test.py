#!/usr/bin/env python3
"""The include-graph check finds what it is there to find.

Each case builds a small tree of modules in a temporary directory, runs
scripts/check-includes.py on it and compares the faults it names (or its
success) with what the case expects.
"""

import pathlib
import sys

from check_cases import run_cases

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-includes.py"

# A CMakeLists.txt whose libraries link downwards only.
GOOD_CMAKE = """kivora_module(kivora_system system)
kivora_module(kivora_console console kivora_system)
kivora_module(kivora_calendar calendar kivora_system)
kivora_module(kivora_ui ui kivora_console)
kivora_module(kivora_profile profile kivora_calendar kivora_ui)
kivora_module(kivora_report report kivora_profile kivora_calendar kivora_ui)
kivora_module(kivora_app app kivora_report kivora_profile kivora_calendar kivora_ui)
"""

CASES = [
    ("a tree that follows the layers passes", {
        "report/report_device.h": '#include "profile/pregnancy_record.h"\n',
        "report/report_device.cpp": '#include "report/report_device.h"\n#include "console/cell_screen.h"\n',
        "profile/pregnancy_record.h": '#include "calendar/date_serial.h"\n',
        "calendar/date_serial.h": '#include "system/system_date.h"\n',
        "console/cell_screen.h": "", "system/system_date.h": "",
    }, GOOD_CMAKE, []),
    ("an include up a layer", {
        "profile/pregnancy_start.cpp": '#include "report/report_figures.h"\n',
        "report/report_figures.h": "",
    }, GOOD_CMAKE, ["profile/pregnancy_start.cpp: includes \"report/report_figures.h\": profile may not use report"]),
    ("calendar uses ui", {
        "calendar/date_format.cpp": '#include "ui/settings.h"\n', "ui/settings.h": "",
    }, GOOD_CMAKE, ["calendar may not use ui"]),
    ("two sources include each other's headers", {
        "calendar/date_format.h": "", "calendar/date_parse.h": "",
        "calendar/date_format.cpp": '#include "calendar/date_format.h"\n#include "calendar/date_parse.h"\n',
        "calendar/date_parse.cpp": '#include "calendar/date_parse.h"\n#include "calendar/date_format.h"\n',
    }, GOOD_CMAKE, ["include circle: calendar/date_format -> calendar/date_parse -> calendar/date_format"]),
    ("a circle of three", {
        "report/report_device.h": "", "report/report_text_output.h": "", "report/report_body.h": "",
        "report/report_device.cpp": '#include "report/report_text_output.h"\n',
        "report/report_text_output.cpp": '#include "report/report_body.h"\n',
        "report/report_body.cpp": '#include "report/report_device.h"\n',
    }, GOOD_CMAKE, ["include circle: report/report_body -> report/report_device -> report/report_text_output -> report/report_body"]),
    ("two circles through one topic name all three", {
        "ui/a.h": "", "ui/b.h": "", "ui/c.h": "",
        "ui/a.cpp": '#include "ui/b.h"\n#include "ui/c.h"\n',
        "ui/b.cpp": '#include "ui/a.h"\n', "ui/c.cpp": '#include "ui/a.h"\n',
    }, GOOD_CMAKE, ["include circle: ui/a -> ui/b -> ui/a (tangled together: ui/a, ui/b, ui/c)"]),
    ("an include in a comment does not count", {
        "system/number_text.cpp": '// #include "app/program.h"\n/* #include "ui/settings.h" */\n',
    }, GOOD_CMAKE, []),
    ("an include written beside the file counts in its folder", {
        "console/a.h": '#include "b.h"\n', "console/b.h": '#include "a.h"\n',
    }, GOOD_CMAKE, ["include circle: console/a -> console/b -> console/a"]),
    ("an include of a file that is not there", {
        "ui/settings.cpp": '#include "ui/setings.h"\n',
    }, GOOD_CMAKE, ["ui/settings.cpp: includes \"ui/setings.h\", which does not exist"]),
    ("a folder with no module sources", {"tests/x.cpp": ""}, GOOD_CMAKE, ["no sources found"]),
    ("libraries that link each other", {"system/x.h": ""},
     GOOD_CMAKE.replace("kivora_profile profile kivora_calendar", "kivora_profile profile kivora_report kivora_calendar")
     + "# target_link_libraries(kivora_console PUBLIC kivora_ui) is only a comment\n"
     + "target_link_libraries(kivora_system\n    PUBLIC kivora_console)\n",
     ["CMakeLists.txt: kivora_module(kivora_profile ...) links kivora_report: profile may not use report",
      "CMakeLists.txt: target_link_libraries(kivora_system ...) links kivora_console: system may not use console"]),
]


def main():
    return run_cases(CHECK, [(name, {**files, "CMakeLists.txt": cmake}, expected)
                             for name, files, cmake, expected in CASES])


if __name__ == "__main__":
    sys.exit(main())
