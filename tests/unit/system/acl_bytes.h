// POSIX ACLs for the file tests, in the form the kernel stores them as the
// attributes system.posix_acl_access and system.posix_acl_default, so that a
// test can give a file or a directory an ACL without any tool.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

struct AclEntry {
    uint16_t Tag;  // AclOwner, AclUser ...
    uint16_t Permissions;
    uint32_t Id;
};
inline constexpr uint16_t AclOwner = 0x01, AclUser = 0x02, AclOwningGroup = 0x04, AclGroup = 0x08,
                          AclMask = 0x10, AclOther = 0x20;
inline constexpr uint32_t AclNoId = 0xFFFFFFFFu;

// Entries in the kernel's order: by tag, then by id.
inline std::string AclBytes(std::initializer_list<AclEntry> Entries) {
    std::string Bytes(4, '\0');
    const uint32_t Version = 2;
    std::memcpy(Bytes.data(), &Version, 4);
    for (const AclEntry& Entry : Entries) {
        char Packed[8];
        std::memcpy(Packed, &Entry.Tag, 2);
        std::memcpy(Packed + 2, &Entry.Permissions, 2);
        std::memcpy(Packed + 4, &Entry.Id, 4);
        Bytes.append(Packed, 8);
    }
    return Bytes;
}
