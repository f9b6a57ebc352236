#pragma once

// What a program started from here inherits of this process: its standard streams and no
// other descriptor, whether the descriptor is one of ours or one this process inherited
// without close-on-exec from whoever started it (a desktop launcher, a careless parent).
namespace ChildDescriptors {

// Marks every descriptor above the standard streams close-on-exec. Only system calls: safe
// in a child between fork and exec, and in the program itself before it starts a child by
// a way that gives no say over the child (a detached start, the desktop's opener).
void closeAboveStandardStreamsOnExec();

} // namespace ChildDescriptors
