#include "base/module_roots.h"

#include <string>

#include "base/value_encoding.h"

namespace velrak {

void WriteSwitchModuleDefaults(CZORVINHWDBMeasurementDevice& module) {
  static constexpr const char* kPanelProgram[] = {"Trellvane.exe"};
  static constexpr const char* kPanelTemplates[] = {"TerminalBlockandTopology.pgt", "Channels.pgt"};
  WriteWideString(module.DriverInitializerClassName, u"nKARVO100::tDriverInitializer");
  WriteWideString(module.DriverClientClassName, u"nKARVO100::tDriverClient");
  module.MeasurementDeviceFlag = 1;
  // One name assembled as a name list: the same bytes as the wide string.
  WriteNameList(module.PanelProgram, kPanelProgram);
  WriteNameList(module.PanelTemplates, kPanelTemplates);
}

}  // namespace velrak
