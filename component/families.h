// Every family of classes, as the registrations its own files hand over.
#pragma once

#include "base/persistent_class.h"

namespace velrak {

// A const object at namespace scope has internal linkage by default; extern lets the definition in
// another source be linked to. A definition must therefore see this declaration or say extern
// itself.
extern const FamilyRegistrations kBaseClassRegistrations;
extern const FamilyRegistrations kTopologyTypeRegistrations;
extern const FamilyRegistrations kMerlModuleTopologies0To2;
extern const FamilyRegistrations kMerlModuleTopologies3To37;
extern const FamilyRegistrations kPxiModuleTopologies12To18;
extern const FamilyRegistrations kPxiModuleTopologies19To24;
extern const FamilyRegistrations kPxiModuleTopologies25To41;
extern const FamilyRegistrations kPxiModuleTopologies42To58;
extern const FamilyRegistrations kPxiBaseCapabilities;
extern const FamilyRegistrations kMerlBaseCapabilities;
extern const FamilyRegistrations kA1BaseCapabilities;
extern const FamilyRegistrations kScanningCapabilities;
extern const FamilyRegistrations kPxiModules;
extern const FamilyRegistrations kMerlModules;
extern const FamilyRegistrations kDigitalIOCapabilities;
extern const FamilyRegistrations kDigitalOutputChannels;
extern const FamilyRegistrations kCommunicatorDevices;
extern const FamilyRegistrations kCommunicatorRecords;
extern const FamilyRegistrations kTerminalBlocks;

// Lists the families in the order declared above. A new family needs both a declaration and an
// entry here: with the declaration alone the program still builds, but a walk over this array
// misses the family. The entries are addresses, so the array is a constant and does not wait for
// the objects it points to to be initialised.
inline const FamilyRegistrations* const kFamilies[] = {
    &kBaseClassRegistrations,    &kTopologyTypeRegistrations, &kMerlModuleTopologies0To2,
    &kMerlModuleTopologies3To37, &kPxiModuleTopologies12To18, &kPxiModuleTopologies19To24,
    &kPxiModuleTopologies25To41, &kPxiModuleTopologies42To58, &kPxiBaseCapabilities,
    &kMerlBaseCapabilities,      &kA1BaseCapabilities,        &kScanningCapabilities,      &kPxiModules,
    &kMerlModules,               &kDigitalIOCapabilities,     &kDigitalOutputChannels,     &kCommunicatorDevices,
    &kCommunicatorRecords,       &kTerminalBlocks,
};

}  // namespace velrak
