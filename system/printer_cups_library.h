// libcups for the printer: the functions in use, loaded with dlopen when
// printing starts (a program that never prints does not pay for it at
// start-up), and connections to the print server whose every wait ends by a
// time limit. Shared by the print job, the queue lookup and the printer check.
#pragma once
#include <cups/cups.h>

#include <chrono>
#include <string>

// The libcups functions in use, resolved by name from the loaded library.
struct CupsLibrary {
    decltype(&cupsSetServer) SetServer;
    decltype(&cupsServer) Server;
    decltype(&ippPort) Port;
    decltype(&cupsEncryption) Encryption;
    decltype(&cupsSetPasswordCB2) SetPasswordCallback;
    decltype(&httpConnect2) Connect;
    decltype(&httpSetTimeout) SetTimeout;
    decltype(&httpClose) Close;
    decltype(&cupsGetNamedDest) GetNamedDest;
    decltype(&cupsFreeDests) FreeDests;
    decltype(&cupsGetOption) GetOption;
    decltype(&cupsAddOption) AddOption;
    decltype(&cupsFreeOptions) FreeOptions;
    decltype(&cupsUser) User;
    decltype(&cupsEncodeOptions2) EncodeOptions;
    decltype(&cupsStartDocument) StartDocument;
    decltype(&cupsWriteRequestData) WriteRequestData;
    decltype(&cupsFinishDocument) FinishDocument;
    decltype(&cupsCancelJob2) CancelJob;
    decltype(&cupsGetFd) GetFd;
    decltype(&ippNewRequest) NewRequest;
    decltype(&ippAddString) AddString;
    decltype(&ippAddStrings) AddStrings;
    decltype(&ippAddInteger) AddInteger;
    decltype(&ippAddBoolean) AddBoolean;
    decltype(&cupsDoRequest) DoRequest;
    decltype(&ippFindAttribute) FindAttribute;
    decltype(&ippFirstAttribute) FirstAttribute;
    decltype(&ippNextAttribute) NextAttribute;
    decltype(&ippGetName) GetName;
    decltype(&ippContainsString) ContainsString;
    decltype(&ippGetInteger) GetInteger;
    decltype(&ippAttributeString) AttributeString;
    decltype(&ippGetStatusCode) GetStatusCode;
    decltype(&ippDelete) Delete;
};
extern CupsLibrary Cups;

// How long a status test, a submission and one look at a job may wait for
// the server in all.
inline constexpr std::chrono::milliseconds StatusTimeLimit{1000};
inline constexpr std::chrono::milliseconds JobTimeLimit{10000};
inline constexpr std::chrono::milliseconds LookTimeLimit{1000};

// Loads libcups once; false when it is not there (or lacks a function).
bool LoadCups();
// Gives the server contacts from now on TimeLimit in all.
void AllowServer(std::chrono::milliseconds TimeLimit);
// True when the last time limit given has run out: a server that took the
// connection but kept silent.
bool ServerTimeRanOut();
// A fresh connection to the print server the user's settings name; null
// (errno set) when no server takes it. The settings are read anew each time,
// so a change of CUPS_SERVER or client.conf is seen.
http_t* ConnectToPrintServer(std::chrono::milliseconds TimeLimit);
// The server the last connection went to, as the user would write it: a
// socket's path, or the host and its port. libcups holds it from then, so
// the settings are not read again.
std::string PrintServerName();

// The values of an attribute as text, several joined with commas; and those
// of a response's attribute by name, "" when it has none.
std::string ValueText(ipp_attribute_t* Attribute);
std::string AttributeText(ipp_t* Response, const char* Name);
