// PreviewView: the pane beside the result list that shows what was found in the
// selected document: its name and folder with the query words highlighted, the
// matching lines with their highlights and a bar each, and a note. The whole-
// document dialog uses a second one in compact mode for every line of the text.
//
// BuildPreviewContent turns a selected row, its stored text and the query into
// what the pane shows; NoSelectionMessage is the pane's text without a
// selection. PreviewScroller is the viewer the pane sits in, scrolled by keys as
// well as by the wheel. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/doc_types.h"
#include "platform/path.h"
#include "search/matching_lines.h"
#include "widget/scroll_viewer.h"
#include "widget/text_layout.h"
#include "widget/widget.h"

namespace Corvan::Search::App {

using HighlightRanges = std::vector<HighlightRange>;

// Where `words` (folded highlight words of a query) occur in `text`, found the way
// the matching lines find them, in ascending start order.
HighlightRanges FindHighlights(std::u16string_view text, const std::vector<std::u16string>& words);

class PreviewView : public ::Corvan::Widget::Widget {
 public:
  enum class BlockKind : int32_t { Name = 0, Folder = 1, Message = 2, Line = 3 };
  struct Block {
    ::Corvan::Widget::TextLayout layout;  // empty until needed (compact lines)
    float y = 0;
    float height = 0;
    float gapAfter = 0;
    BlockKind kind = BlockKind::Line;
    int32_t line = -1;   // the line's index for line blocks
    bool exact = false;  // the height is the layout's, not an estimate
  };
  // Compact views keep at most this many line layouts, those near the viewport.
  static constexpr size_t kLayoutLimit = 400;
  static constexpr float kKeptDistance = 2000;

  PreviewView();

  // Replaces the content; no line is current afterwards.
  void Show(std::u16string name, std::u16string folder, std::vector<MatchLine> lines, std::u16string message,
            HighlightRanges nameRanges, HighlightRanges folderRanges);
  // Only `text`, as a message.
  void ShowMessage(std::u16string text);
  // -1 for none.
  void SetCurrentLine(int32_t index);
  // The top of line `index` in local DIPs as last laid out; -1 when the line has
  // no block (out of range, empty, or not measured yet).
  float LineTop(int32_t index) const;
  // Makes the layouts of the blocks between `top` and `bottom` (local DIPs) and
  // replaces their estimated heights; blocks above `top` keep their places.
  // True when a height changed. A compact view does this for what its scroll
  // viewer shows each time it is arranged.
  bool Realize(float top, float bottom);
  // Compact: closer lines, and bars only on the current line and lines with highlights.
  void SetCompact(bool compact);
  // Runs after every new layout of the blocks.
  std::function<void()> onLayoutChanged;

  const std::u16string& nameText() const { return name_; }
  const std::u16string& folderText() const { return folder_; }
  const std::u16string& message() const { return message_; }
  const std::vector<MatchLine>& lines() const { return lines_; }
  const HighlightRanges& nameRanges() const { return nameRanges_; }
  const HighlightRanges& folderRanges() const { return folderRanges_; }
  const std::vector<Block>& blocks() const { return blocks_; }
  int32_t currentLine() const { return currentLine_; }
  bool compact() const { return compact_; }
  float contentHeight() const { return contentHeight_; }

  std::u16string ClassName() const override { return u"CorvanSearch.PreviewView"; }

 protected:
  ::Corvan::Widget::Size MeasureOverride(::Corvan::Widget::Size available) override;
  void ArrangeOverride(::Corvan::Widget::Size final) override;
  void OnRender(::Corvan::Widget::Canvas& canvas) override;
  void OnThemeChanged() override { Relayout(); }
  void OnDpiChanged() override { Relayout(); }

 private:
  void Relayout();
  void LayOut(float width);
  ::Corvan::Widget::FontSpec FontOf(BlockKind kind) const;
  ::Corvan::Widget::TextLayout LayoutOf(const Block& block) const;
  float EstimatedHeight(const Block& block) const;
  // Sets the places of the blocks from `first` on after the heights before them.
  void PlaceFrom(size_t first);
  void DropLayoutsOutside(float top, float bottom);
  std::u16string_view TextOf(const Block& block) const;
  const HighlightRanges& RangesOf(const Block& block) const;
  // The vertical span of the content that can be seen: the viewport of an
  // enclosing scroll viewer, else everything.
  std::pair<float, float> VisibleSpan() const;

  std::u16string name_;
  std::u16string folder_;
  std::u16string message_;
  std::vector<MatchLine> lines_;
  HighlightRanges nameRanges_;
  HighlightRanges folderRanges_;
  std::vector<Block> blocks_;
  std::vector<int32_t> lineBlocks_;  // per line, its block or -1
  size_t liveLayouts_ = 0;
  float layoutWidth_ = -1;
  float contentWidth_ = 0;
  float estimatedLineHeight_ = 0;
  float contentHeight_ = 0;
  int32_t currentLine_ = -1;
  bool compact_ = false;
};

// A scroll viewer that takes keyboard focus and scrolls by keys: Page Up and
// Page Down by the viewport height less 40 (at least 40), Up and Down by 40,
// Home and End to the top and the bottom.
class PreviewScroller : public ::Corvan::Widget::ScrollViewer {
 public:
  static constexpr float kKeyStep = 40;

  PreviewScroller();
  // Measures and arranges again in the place it has, so that content whose height
  // changed since the last layout can be scrolled within its new extent at once.
  void Refit();
  bool IsFocusable() const override { return true; }
  std::u16string ClassName() const override { return u"CorvanSearch.PreviewScroller"; }

 protected:
  bool OnKeyDown(const ::Corvan::Widget::KeyEvent& e) override;
};

// What the pane shows for one selected result.
struct PreviewRow {
  int32_t id = -1;  // -1: found by its name only
  std::u16string path;
  DocKind kind = DocKind::None;
  ExtractOutcome outcome = ExtractOutcome::Read;
};

struct PreviewContent {
  std::u16string name;
  std::u16string folder;
  std::vector<MatchLine> lines;
  std::u16string message;
  HighlightRanges nameRanges;
  HighlightRanges folderRanges;
};

inline constexpr uint64_t kPreviewLines = 60;
inline constexpr uint64_t kPreviewLineWidth = 160;

// The name, folder, matching lines and note of `row` for `query`; `storedText` is
// the document's stored text (empty when none is stored).
PreviewContent BuildPreviewContent(const PreviewRow& row, std::u16string_view storedText, std::u16string_view query,
                                   Platform::PathStyle style = Platform::kHostPathStyle);
void ShowPreviewContent(PreviewView& view, PreviewContent content);

// Drops the leading spaces and ideographic spaces of a matching line (after a
// leading ellipsis, which stays) and moves its highlight ranges with the text.
void TrimLeadingSpaces(MatchLine& line);

// The folder a path's file lies in as the preview shows it: a drive alone keeps
// its backslash; empty when the path has no folder.
std::u16string PreviewFolderOf(std::u16string_view path, Platform::PathStyle style);

// What the pane says while no result is selected.
struct PreviewSituation {
  bool hasQuery = false;
  bool hasResults = false;
  bool filterActive = false;
  bool paused = false;
  bool indexingNotFinished = false;
};
std::u16string NoSelectionMessage(const PreviewSituation& situation);

}  // namespace Corvan::Search::App
