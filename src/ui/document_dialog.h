// The whole-document dialog: every line of a document's stored text (up to 3000
// lines of 4000 characters) in a compact preview, with the query words
// highlighted and Previous / Next (F3 / Shift+F3) stepping through the matching
// lines, wrapping at either end.
//
// WholeDocumentDialog builds its widget tree on construction; ShowModal hands the
// tree to a modal dialog window of the installed window services. The widgets
// stay readable until the object goes. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/preview_view.h"
#include "widget/button.h"
#include "widget/label.h"
#include "widget/window_services.h"

namespace Corvan::Search::App {

inline constexpr size_t kWholeDocumentLines = 3000;
inline constexpr size_t kWholeDocumentLineLength = 4000;

struct WholeDocumentText {
  std::vector<MatchLine> lines;   // each with the occurrences of the query's words
  std::vector<int32_t> matching;  // indexes of the lines with at least one occurrence
  bool truncated = false;         // the text had more lines than are kept
};

// Splits `text` at line feeds into at most 3000 lines of at most 4000 units.
WholeDocumentText SplitWholeDocument(std::u16string_view text, std::u16string_view query);

// The viewer's height: 520 DIPs, or with `owner` on screen the height of its
// monitor's work area in DIPs less 260, within 320..760.
float WholeDocumentViewerHeight(const ::Corvan::Widget::Host* owner, bool ownerOnScreen);

class WholeDocumentDialog {
 public:
  static constexpr float kWidth = 760;
  static constexpr float kLineMargin = 60;  // a matching line is shown this far below the viewport's top
  static constexpr uint32_t kKeyF3 = 0x72;

  WholeDocumentDialog(WholeDocumentText text, float viewerHeight);
  ~WholeDocumentDialog();
  WholeDocumentDialog(const WholeDocumentDialog&) = delete;
  WholeDocumentDialog& operator=(const WholeDocumentDialog&) = delete;

  // Makes matching line `k` (taken modulo their number) current and scrolls to it.
  void GoTo(int32_t k);
  void Next() { GoTo(current_ + 1); }
  void Previous() { GoTo(current_ + MatchCount() - 1); }
  // The current matching line's position among them, -1 before the first GoTo.
  int32_t current() const { return current_; }
  int32_t MatchCount() const { return int32_t(text_.matching.size()); }

  // Ends with 2 when closed (there is no other result), or when no window can be made.
  int32_t ShowModal(::Corvan::Widget::Host* owner, std::u16string title);

  // The tree until ShowModal hands it on; the window's root afterwards.
  ::Corvan::Widget::Widget* root() const { return rootLink_ ? rootLink_->widget : nullptr; }
  PreviewView* view() const { return view_; }
  PreviewScroller* viewer() const { return viewer_; }
  ::Corvan::Widget::Button* previousButton() const { return previous_; }
  ::Corvan::Widget::Button* nextButton() const { return next_; }
  ::Corvan::Widget::Label* positionLabel() const { return position_; }
  // Null unless the text was cut.
  ::Corvan::Widget::Label* note() const { return note_; }
  ::Corvan::Widget::Host* host() const;

 private:
  void OnArranged();

  WholeDocumentText text_;  // its lines move into the view
  std::unique_ptr<::Corvan::Widget::Widget> root_;
  std::shared_ptr<::Corvan::Widget::WidgetLink> rootLink_;
  PreviewView* view_ = nullptr;
  PreviewScroller* viewer_ = nullptr;
  ::Corvan::Widget::Label* note_ = nullptr;
  ::Corvan::Widget::Button* previous_ = nullptr;
  ::Corvan::Widget::Button* next_ = nullptr;
  ::Corvan::Widget::Label* position_ = nullptr;
  int32_t current_ = -1;
  bool firstShown_ = false;
  std::unique_ptr<::Corvan::Widget::IDialogWindow> window_;
};

// Opens the dialog for the document at `path` with its stored text, titled with
// the file name, owned by `owner`; nothing without stored text.
void OpenWholeDocument(::Corvan::Widget::Host* owner, bool ownerOnScreen, std::u16string_view path,
                       std::u16string_view storedText, std::u16string_view query);

}  // namespace Corvan::Search::App
