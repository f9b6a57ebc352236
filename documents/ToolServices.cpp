#include "documents/ToolServices.h"

ToolServices &toolServices()
{
    static ToolServices services;
    return services;
}
