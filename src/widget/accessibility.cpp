/*
 * Maps an accessibility role number to the control kind it is reported as; any number without a
 * case here becomes a pane.
 */
#include "widget/accessibility.h"

namespace Corvan::Widget {

ControlKind ControlKindOfRole(int32_t role) {
  switch (role) {
    // Only 1 has a named constant (Role::Window); 2 is matched by its raw value.
    case 1:
    case 2: return ControlKind::Window;
    case Role::Group: return ControlKind::Group;
    case Role::Text: return ControlKind::Text;
    case Role::Image: return ControlKind::Image;
    case Role::Button:
    // 10 has no named role constant and is matched by its raw value, next to Role::Button.
    case 10: return ControlKind::Button;
    case Role::CheckBox: return ControlKind::CheckBox;
    case Role::RadioButton: return ControlKind::RadioButton;
    case Role::ProgressBar: return ControlKind::ProgressBar;
    case Role::Separator: return ControlKind::Separator;
    case Role::Edit: return ControlKind::Edit;
    case Role::ComboBox: return ControlKind::ComboBox;
    case Role::List: return ControlKind::List;
    case Role::ListItem: return ControlKind::ListItem;
    case Role::Tree: return ControlKind::Tree;
    case Role::TreeItem: return ControlKind::TreeItem;
    case Role::Menu: return ControlKind::Menu;
    case Role::MenuItem: return ControlKind::MenuItem;
    case Role::ToolBar: return ControlKind::ToolBar;
    case Role::StatusBar: return ControlKind::StatusBar;
    case Role::ScrollBar: return ControlKind::ScrollBar;
    case Role::ToolTip: return ControlKind::ToolTip;
    case Role::Header: return ControlKind::Header;
    case Role::HeaderItem: return ControlKind::HeaderItem;
    case Role::Slider: return ControlKind::Slider;
    case Role::TabItem: return ControlKind::TabItem;
    case Role::Spinner: return ControlKind::Spinner;
    case Role::DataGrid: return ControlKind::DataGrid;
    // Role::Pane (3) has no case of its own and lands here, like 0 or 31.
    default: return ControlKind::Pane;
  }
}

}  // namespace Corvan::Widget
