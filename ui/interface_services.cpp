// Start-up of the interface services, in the order the rest of the program relies on.
#include "ui/interface_services.h"

#include "ui/key_waits.h"
#include "ui/message_window.h"
#include "ui/settings.h"

void StartInterfaceServices() {
    LoadSettings();
    AllocateScreenSave();
    SaveCursorShape(CursorShape);
}
