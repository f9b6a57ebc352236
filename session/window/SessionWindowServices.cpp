/*
 * Hands out one shared set of services, built empty on first use.
 */
#include "session/window/SessionWindowServices.h"

SessionWindowServices &sessionWindowServices()
{
    static SessionWindowServices services;
    return services;
}
