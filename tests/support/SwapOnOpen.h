#pragma once
// A file that another user swaps between the program's look at it and its
// open: while armed, the first open of a file or folder of the given name,
// by any route of this process (open, openat, Qt's files), runs `swap` just
// before the system is asked, so every look by name the program made
// before saw the file as it was, and the open meets whatever `swap` left.

#include <QByteArray>
#include <functional>
#include <string_view>

namespace SwapOnOpen {
void Arm(const QByteArray& name, std::function<void()> swap);
// The same for the first open of a name `match` takes (its last part);
// `after`, when given, gets the descriptor that open returned.
using Match = std::function<bool(std::string_view name)>;
void Arm(Match match, std::function<void()> before, std::function<void(int fd)> after = {});
// `swap` ran (the program opened the name at all).
bool Fired();
void Disarm();
}
