#include "preferences/PreferencesDialogServices.h"

PreferencesDialogServices &preferencesDialogServices()
{
    static PreferencesDialogServices services;
    return services;
}
