// The fifteen base classes and shared capability records are made here and handed to the
// registration.
#include "base/capabilities_roots.h"
#include "base/module_roots.h"
#include "base/scanning_roots.h"
#include "base/shared_records.h"
#include "base/terminal_block_root.h"
#include "base/topo_file_possibility.h"

namespace velrak {

namespace {
// Each element is a class's own kRegistration constant, so the table is built at compile time and
// needs no start-up code. Every class named here must be fully defined by the headers above.
constexpr ClassRegistration kRows[] = {
    CVELRAKTopoFilePossibility::kRegistration,
    CVELRAKSwitchBaseCapabilities::kRegistration,
    CVELRAKPXIA1SwitchBaseCapabilities::kRegistration,
    CVELRAKSwitchScanningBase::kRegistration,
    CVELRAKCA1And2ScanningCapabilities::kRegistration,
    CVELRAKPXIA1ScanningCapabilities::kRegistration,
    CVELRAKPXISwitch::kRegistration,
    CVELRAKMERLSwitch::kRegistration,
    CVELRAKSwitchTerminalBlock::kRegistration,
    CVELRAKSupportsDigitalFiltering::kRegistration,
    CVELRAKAutoConnectAB::kRegistration,
    CVELRAKSupportsPXIGAVOCapabilities::kRegistration,
    CVELRAKSwitchHWDBOfflineDeviceCapabilities::kRegistration,
    CVELRAKMERLSwitchHWDBOfflineDeviceCapabilities::kRegistration,
    CVELRAKSwitchCommunicatorHWDBOfflineDeviceCapabilities::kRegistration,
};
}  // namespace

// A const at namespace scope is private to its file by default, and extern is what lets other
// files link to this one. The count comes from the array, so a new row needs no second edit.
extern const FamilyRegistrations kBaseClassRegistrations{kRows, std::size(kRows)};

}  // namespace velrak
