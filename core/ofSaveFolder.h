#pragma once
// Any thread.
// Where the program saves its pictures and takes. A program run from a folder of its own (a
// build, the unpacked Windows zip) is portable: it keeps them in the data folder beside its
// executable. An installed one keeps them where its user keeps pictures, in midicanvas/ in
// the pictures folder. Only on Linux is a program ever taken to be installed: the Windows
// program is a zip, portable wherever it is unpacked.
#include <string>

// The folder, with a trailing '/'.
std::string ofGetSaveFolder();

#ifndef _WIN32
// Whether `folder` is where an installation prefix keeps programs, so nothing made at run time
// belongs beside them: bin, sbin or games of /, /usr, /usr/local, /opt/NAME or the user's own
// ~/.local (`home` "" when unknown), or a folder in lib or libexec of /usr, /usr/local or
// ~/.local (a program's private folder, such as /usr/lib/midicanvas). A build anywhere else,
// /usr/src or ~/.local/src included, is not one.
bool ofIsProgramFolder(const std::string& folder, const std::string& home);

// Installed: the executable lies in a program folder (above), or its data folder cannot be
// written, nor made where it is missing (a read-only mount such as an AppImage's, a user
// without the rights over the folder).
bool ofIsInstalled(const std::string& executableFolder, const std::string& home);

// The pictures folder that user-dirs.dirs text `text` names in XDG_PICTURES_DIR, read as
// xdg-user-dir reads it: "$HOME/..." (with $HOME as `home`) or an absolute path, the last such
// line counting; "" when it names none.
std::string ofPicturesFolderFromUserDirs(const std::string& text, const std::string& home);

// The user's pictures folder, without a trailing '/': XDG_PICTURES_DIR in user-dirs.dirs under
// `configHome` (when "", `home`/.config), else `home`/Pictures.
std::string ofUserPicturesFolder(const std::string& home, const std::string& configHome);
#endif
