#pragma once

// The standard controls as kinds of window descriptions.

namespace kestu::ui {

// Registers the standard controls with ComponentKinds: Panel, Bevel, ToolBar, SpeedButton,
// BarButton (a tool-bar button), ToolDivider, Label, Edit, Memo, ComboBox, CheckBox,
// RadioButton, RadioGroup, DateEdit, DataGrid, PrintDialog and SaveDialog, and Query, the
// database query a description's grids and reports read (property DatabaseName). Whatever builds
// windows from descriptions (the library, a program with windows, a test) calls it once before
// the first window; later calls do nothing.
void registerStandardKinds();

} // namespace kestu::ui
