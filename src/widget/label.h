// Label: static text in one of four styles, optionally with an access key that
// focuses its target (or the next focusable widget after it) on Alt+key.
//
// With mnemonics on, one '&' marks the access key and "&&" shows an ampersand;
// the key is underlined while the host shows access keys. The target is held
// weakly: a destroyed target is simply forgotten. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "widget/color_kind.h"
#include "widget/text_layout.h"
#include "widget/widget.h"

namespace Corvan::Widget {

enum class LabelStyle : int32_t { Body = 0, Caption = 1, Subtitle = 2, Title = 3 };

class Label : public Widget {
 public:
  explicit Label(std::u16string text = {}, LabelStyle style = LabelStyle::Body);

  // Raises the name-changed event.
  void SetText(std::u16string text);
  const std::u16string& text() const { return text_; }
  // The text as shown: mnemonic markers removed when mnemonics are on.
  const std::u16string& displayText() const { return displayText_; }
  void SetUseMnemonic(bool use);
  void SetStyle(LabelStyle style);
  void SetWrap(bool wrap);
  void SetTrimming(bool trimming);
  void SetBold(bool bold);
  void SetColorKind(ColorKind kind);
  void SetTextAlignment(TextAlignment alignment);
  void SetTarget(Widget* target);
  Widget* target() const { return target_ ? target_->widget : nullptr; }
  FontSpec Font() const;
  const TextLayout& layout() const { return layout_; }

  char16_t AccessKey() const override { return useMnemonic_ ? accessKey_ : 0; }
  bool IsTabStop() const override { return false; }
  std::u16string AccessName() const override { return name().empty() ? displayText_ : name(); }
  std::u16string ClassName() const override { return u"Label"; }

 protected:
  void OnAccessKey() override;
  Size MeasureOverride(Size available) override;
  void ArrangeOverride(Size final) override;
  void OnRender(Canvas& canvas) override;
  void OnThemeChanged() override { TextChanged(); }
  void OnDpiChanged() override { layout_ = {}; }

 private:
  void TextChanged();
  TextStyle Style() const;
  void BuildLayout(float width);

  std::u16string text_;
  std::u16string displayText_;
  char16_t accessKey_ = 0;
  int32_t accessKeyIndex_ = -1;
  bool useMnemonic_ = false;
  LabelStyle style_;
  ColorKind colorKind_ = ColorKind::TextPrimary;
  bool wrap_ = false;
  bool trimming_ = false;
  bool bold_ = false;
  TextAlignment alignment_ = TextAlignment::Leading;
  std::shared_ptr<WidgetLink> target_;
  TextLayout layout_;
  float layoutWidth_ = -1;
};

}  // namespace Corvan::Widget
