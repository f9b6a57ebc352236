/*
 * Defines the shared string through which drag sources and drop handlers communicate.
 */
#include "documents/DragSourceTag.h"

QString DragSourceTag;
