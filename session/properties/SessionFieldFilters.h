#pragma once

class SessionPropertiesWindow;

// What the sheet's entry fields do with the focus and with typed keys: the whole text
// selected when a field gets the focus, digits only (telephone fields also ",*#()-. ") in
// numeric fields, and the delimiter field holding only the last character typed. Numeric
// fields take the editing keys of any text box, and keep only the digits (and telephone
// characters) of what is pasted into them. Text set by the program is not filtered.
void InstallFieldFilters(SessionPropertiesWindow &w);
