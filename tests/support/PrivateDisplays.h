#pragma once
// Display numbers of this process's own. A compositor's Xwayland takes the first free display
// number (its lock file in /tmp, its socket in /tmp/.X11-unix and in the network namespace's
// abstract names) and has no option to choose one: in a mount and network namespace of its own
// with an empty /tmp and /dev/shm, the process and its children find every number free and
// disturb no other X server on the machine.

// Call while the process has one thread, before any server starts. `scratchBase` (outside /tmp)
// becomes the temporary folder, so what a failing test keeps stays in sight. False, with the
// reason in `why`, when the namespaces cannot be made (they need root, or user namespaces).
bool usePrivateDisplayNumbers(const std::string& scratchBase, std::string& why);
