/*
 * Anchors the session interface's virtual destructor in one translation unit.
 */
#include "documents/ISessionDocument.h"

ISessionDocument::~ISessionDocument() = default;
