// The accessibility vocabulary a widget reports through: roles and the control kinds
// they are reported as, event ids, scroll amounts and the scroll state.
#pragma once

#include <cstdint>

namespace Corvan::Widget {

// Accessibility events raised through Host::RaiseAccessibilityEvent.
namespace AccessEvent {
constexpr int32_t FocusChanged = 0;
constexpr int32_t NameChanged = 1;
constexpr int32_t ToggleStateChanged = 4;
constexpr int32_t EnabledChanged = 6;
constexpr int32_t SelectionChanged = 10;
constexpr int32_t StructureChanged = 14;
constexpr int32_t ScrollChanged = 15;
}  // namespace AccessEvent

// Accessibility roles (the role field) and the control kinds they are reported as.
namespace Role {
constexpr int32_t Window = 1;
constexpr int32_t Pane = 3;
constexpr int32_t Group = 4;
constexpr int32_t Text = 5;
constexpr int32_t Image = 6;
constexpr int32_t Button = 7;
constexpr int32_t CheckBox = 8;
constexpr int32_t RadioButton = 9;
constexpr int32_t ProgressBar = 11;
constexpr int32_t Separator = 12;
constexpr int32_t Edit = 13;
constexpr int32_t ComboBox = 14;
constexpr int32_t List = 15;
constexpr int32_t ListItem = 16;
constexpr int32_t Tree = 17;
constexpr int32_t TreeItem = 18;
constexpr int32_t Menu = 19;
constexpr int32_t MenuItem = 20;
constexpr int32_t ToolBar = 21;
constexpr int32_t StatusBar = 22;
constexpr int32_t ScrollBar = 23;
constexpr int32_t ToolTip = 24;
constexpr int32_t Header = 25;
constexpr int32_t HeaderItem = 26;
constexpr int32_t Slider = 27;
constexpr int32_t TabItem = 28;
constexpr int32_t Spinner = 29;
constexpr int32_t DataGrid = 30;
}  // namespace Role

enum class ControlKind : int32_t {
  Window,
  Pane,
  Group,
  Text,
  Image,
  Button,
  CheckBox,
  RadioButton,
  ProgressBar,
  Separator,
  Edit,
  ComboBox,
  List,
  ListItem,
  Tree,
  TreeItem,
  Menu,
  MenuItem,
  ToolBar,
  StatusBar,
  ScrollBar,
  ToolTip,
  Header,
  HeaderItem,
  Slider,
  TabItem,
  Spinner,
  DataGrid,
};
// Roles 1 and 2 are windows, 7 and 10 buttons; unknown roles are panes.
ControlKind ControlKindOfRole(int32_t role);

// UI Automation's scroll amounts, per axis.
enum class ScrollAmount : int32_t {
  LargeDecrement = 0,
  SmallDecrement = 1,
  None = 2,
  LargeIncrement = 3,
  SmallIncrement = 4,
};

struct AccessScrollInfo {
  bool horizontallyScrollable = false;
  bool verticallyScrollable = false;
  double horizontalPercent = -1;
  double verticalPercent = -1;
  double horizontalViewSize = 100;
  double verticalViewSize = 100;
};

}  // namespace Corvan::Widget
