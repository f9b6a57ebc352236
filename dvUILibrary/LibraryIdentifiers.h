/*
 * Holds the constants by which the library, its classes and their interfaces are identified. Each
 * class has a ClassIdentity that pairs its own name and identifier with those of its interface.
 * The values are compile-time constants, so they can be used during static initialisation without
 * regard to its order.
 */
#pragma once

// The identifiers of the library, its classes and their interfaces, fixed once and kept
// unchanged from build to build so that clients that recorded them keep working.
namespace dvUILibrary::identifiers {

constexpr const char *LibraryName = "dvUILibrary";
constexpr const char *LibraryId = "{23A85CC5-E616-4919-92EE-C70420CDE4AD}";
constexpr int VersionMajor = 9;
constexpr int VersionMinor = 0;
constexpr int Locale = 1033;
constexpr const char *HelpString = "Drovane UI Library";

// The four fields share one type, so the compiler accepts them in a wrong order; initialisers must
// keep to class name, class identifier, interface name, interface identifier. The pointers refer
// to string literals, which last for the whole program.
struct ClassIdentity
{
    const char *className;
    const char *classId;
    const char *interfaceName;
    const char *interfaceId;
};

// The interface name is the class name with a leading underscore, a pattern the entries below keep
// too.
constexpr ClassIdentity RangeValue = {"RangeValue", "{8D123058-29D2-4F83-B60C-97E7E88148DC}", "_RangeValue",
                                      "{29BDE4B7-13AA-45C9-BF7D-3C367C389C83}"};
constexpr ClassIdentity SliderValue = {"SliderValue", "{1C7C97ED-34D0-42C1-959D-36656A99E658}", "_SliderValue",
                                       "{A1DCB35E-93CA-4944-B8E9-DC7C2F64C601}"};
constexpr ClassIdentity DateValue = {"DateValue", "{BB63B6A8-F32F-4477-9016-2C13D6CE4D6C}", "_DateValue",
                                     "{3979202E-5D9F-4F9D-834D-D9074B85B1E0}"};
constexpr ClassIdentity TimeValue = {"TimeValue", "{06247D82-AFF2-4345-A23B-33331CA9EA20}", "_TimeValue",
                                     "{9A6B8DD7-F680-48FA-9603-578121ADBF62}"};
constexpr ClassIdentity ListValue = {"ListValue", "{3DD25322-2151-448A-9B01-4C0727846A16}", "_ListValue",
                                     "{2212C19C-6E8C-44BF-A0D1-D69C3E2C70CE}"};
constexpr ClassIdentity ComboValue = {"ComboValue", "{03D9016C-B20B-4C43-A3F6-0BAF43CD5826}", "_ComboValue",
                                      "{AC95F1CC-01A2-4185-8BFF-AB21FB040F5A}"};
constexpr ClassIdentity ComboEditValue = {"ComboEditValue", "{E894A808-0AF4-43EF-9512-930E49654E16}",
                                          "_ComboEditValue", "{C34A16AC-F9E8-4385-9118-E707F0D8308A}"};

} // namespace dvUILibrary::identifiers
