#include "preferences/MainWindowLinks.h"

MainWindowLinks &mainWindowLinks()
{
    static MainWindowLinks links;
    return links;
}
