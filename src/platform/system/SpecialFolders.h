#pragma once

#include <QString>

namespace kestu::system {

// The desktop's special folders, by the numbers the library's callers use for them.
enum SpecialFolder {
    FolderDesktop = 0x0000,
    FolderPersonal = 0x0005, // documents
    FolderAppData = 0x001A,
    FolderLocalAppData = 0x001C,
    FolderCommonAppData = 0x0023,
    FolderWindows = 0x0024,
    FolderSystem = 0x0025,
    FolderProfile = 0x0028,
};

// The folder for a number, without creating it; empty for a number without a folder here.
QString specialFolder(int number);

// The machine's shared application-data folder: $KESTU_COMMON_APPDATA when set; else /var/lib
// when this process may write there (an administrator's installation); else the user's own data
// folder ($XDG_DATA_HOME, ~/.local/share), since there is no elevation to install machine-wide.
QString commonAppDataFolder();

// The folder of the system's programs (/usr/bin).
QString systemFolder();

} // namespace kestu::system
