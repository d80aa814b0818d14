// Loading libcups and connecting to the print server within a time limit.
#include "system/printer_cups_library.h"

#include <dlfcn.h>

#include <cerrno>

CupsLibrary Cups;

static constexpr int ConnectTimeoutMs = 1000;
static constexpr double WaitCheckSeconds = 0.1;  // how often a wait looks at the limit

enum class CupsLoadState { NotTried, Loaded, Missing };
static CupsLoadState CupsState = CupsLoadState::NotTried;
static std::chrono::steady_clock::time_point WaitDeadline;  // of the server contact under way

template <typename Function>
static bool Resolve(void* Library, const char* Name, Function& Pointer) {
    void* Symbol = dlsym(Library, Name);
    Pointer = reinterpret_cast<Function>(Symbol);
    return Symbol != nullptr;
}

// Never ask for a password: the default prompt would read from the terminal
// that the program has in full-screen mode. A server that insists refuses.
static const char* RefusePassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

bool LoadCups() {
    if (CupsState != CupsLoadState::NotTried) return CupsState == CupsLoadState::Loaded;
    CupsState = CupsLoadState::Missing;
    void* Library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!Library) return false;
    CupsLibrary& C = Cups;
    bool Complete =
        Resolve(Library, "cupsSetServer", C.SetServer) && Resolve(Library, "cupsServer", C.Server) &&
        Resolve(Library, "ippPort", C.Port) && Resolve(Library, "cupsEncryption", C.Encryption) &&
        Resolve(Library, "cupsSetPasswordCB2", C.SetPasswordCallback) && Resolve(Library, "httpConnect2", C.Connect) &&
        Resolve(Library, "httpSetTimeout", C.SetTimeout) && Resolve(Library, "httpClose", C.Close) &&
        Resolve(Library, "cupsGetNamedDest", C.GetNamedDest) && Resolve(Library, "cupsFreeDests", C.FreeDests) &&
        Resolve(Library, "cupsGetOption", C.GetOption) && Resolve(Library, "cupsAddOption", C.AddOption) &&
        Resolve(Library, "cupsFreeOptions", C.FreeOptions) && Resolve(Library, "cupsUser", C.User) &&
        Resolve(Library, "cupsEncodeOptions2", C.EncodeOptions) &&
        Resolve(Library, "cupsStartDocument", C.StartDocument) &&
        Resolve(Library, "cupsWriteRequestData", C.WriteRequestData) &&
        Resolve(Library, "cupsFinishDocument", C.FinishDocument) && Resolve(Library, "cupsCancelJob2", C.CancelJob) &&
        Resolve(Library, "cupsGetFd", C.GetFd) && Resolve(Library, "ippNewRequest", C.NewRequest) &&
        Resolve(Library, "ippAddString", C.AddString) && Resolve(Library, "ippAddStrings", C.AddStrings) &&
        Resolve(Library, "ippAddInteger", C.AddInteger) && Resolve(Library, "ippAddBoolean", C.AddBoolean) &&
        Resolve(Library, "cupsDoRequest", C.DoRequest) && Resolve(Library, "ippFindAttribute", C.FindAttribute) &&
        Resolve(Library, "ippFirstAttribute", C.FirstAttribute) &&
        Resolve(Library, "ippNextAttribute", C.NextAttribute) && Resolve(Library, "ippGetName", C.GetName) &&
        Resolve(Library, "ippContainsString", C.ContainsString) &&
        Resolve(Library, "ippGetInteger", C.GetInteger) &&
        Resolve(Library, "ippAttributeString", C.AttributeString) &&
        Resolve(Library, "ippGetStatusCode", C.GetStatusCode) && Resolve(Library, "ippDelete", C.Delete);
    if (!Complete) {
        dlclose(Library);
        return false;
    }
    Cups.SetPasswordCallback(RefusePassword, nullptr);
    CupsState = CupsLoadState::Loaded;
    return true;
}

// Asked by libcups whenever the server has kept silent for WaitCheckSeconds:
// go on waiting until the deadline, then give up (the request fails).
static int KeepWaiting(http_t*, void*) { return std::chrono::steady_clock::now() < WaitDeadline; }

void AllowServer(std::chrono::milliseconds TimeLimit) { WaitDeadline = std::chrono::steady_clock::now() + TimeLimit; }

bool ServerTimeRanOut() { return std::chrono::steady_clock::now() >= WaitDeadline; }

http_t* ConnectToPrintServer(std::chrono::milliseconds TimeLimit) {
    AllowServer(TimeLimit);
    Cups.SetServer(nullptr);
    http_t* Http = Cups.Connect(Cups.Server(), Cups.Port(), nullptr, AF_UNSPEC, Cups.Encryption(), 1,
                                ConnectTimeoutMs, nullptr);
    if (!Http) {
        // libcups leaves no useful errno behind; all that is known is that
        // no server took the connection.
        errno = ECONNREFUSED;
        return nullptr;
    }
    Cups.SetTimeout(Http, WaitCheckSeconds, KeepWaiting, nullptr);
    return Http;
}

std::string PrintServerName() {
    std::string Name = Cups.Server();
    if (Name.empty() || Name.front() == '/') return Name;
    return Name + ":" + std::to_string(Cups.Port());
}

std::string ValueText(ipp_attribute_t* Attribute) {
    char Text[1024];
    Cups.AttributeString(Attribute, Text, sizeof Text);
    return Text;
}

std::string AttributeText(ipp_t* Response, const char* Name) {
    ipp_attribute_t* Attribute = Response ? Cups.FindAttribute(Response, Name, IPP_TAG_ZERO) : nullptr;
    return Attribute ? ValueText(Attribute) : "";
}
