// The toolkit's own small table of localized texts (dialog buttons, the text box
// menu, accessibility names) and the choice of the toolkit UI language.
//
// The language is an override set by SetUiLanguage, or else computed once from the
// user's UI language as the platform reports it (a Windows LANGID, through the
// installed reader; without a reader, English). UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Corvan::Widget {

enum class UiLanguage : int32_t {
  English = 0,
  Korean = 1,
  Japanese = 2,
  ChineseSimplified = 3,
  ChineseTraditional = 4,
};

// Ids of the toolkit texts with users today; the table holds ids 0..31.
namespace ToolkitTextId {
constexpr int Ok = 0;
constexpr int Cancel = 1;
constexpr int Yes = 2;
constexpr int No = 3;
constexpr int Close = 4;
constexpr int Undo = 5;
constexpr int Cut = 6;
constexpr int Copy = 7;
constexpr int Paste = 8;
constexpr int Delete = 9;
constexpr int SelectAll = 10;
constexpr int ToggleSwitch = 11;
constexpr int List = 12;
constexpr int MoreOptions = 18;
}  // namespace ToolkitTextId

// The text for `id` in the current UI language; empty for an unknown id.
std::u16string_view ToolkitText(int id);
std::u16string_view ToolkitText(int id, UiLanguage language);

// nullopt returns to the automatic choice.
void SetUiLanguage(std::optional<UiLanguage> language);
UiLanguage CurrentUiLanguage();
// The language set by SetUiLanguage, nullopt for the automatic choice.
std::optional<UiLanguage> UiLanguageOverride();

// Korean, Japanese and Chinese by primary language (Traditional for Taiwan, Hong
// Kong and Macao); everything else English.
UiLanguage UiLanguageFromLangId(uint16_t langId);

// Installs the platform's reader of the user's UI language (a LANGID). The
// automatic choice is made again on the next query.
void SetUserUiLanguageReader(uint16_t (*reader)());

// Sets the language override for its lifetime and restores the previous one
// afterwards.
class ScopedUiLanguage {
 public:
  explicit ScopedUiLanguage(std::optional<UiLanguage> language);
  ~ScopedUiLanguage();
  ScopedUiLanguage(const ScopedUiLanguage&) = delete;
  ScopedUiLanguage& operator=(const ScopedUiLanguage&) = delete;

 private:
  std::optional<UiLanguage> previous_;
};

// Installs a reader of the user's UI language for its lifetime and restores the
// previous one afterwards.
class ScopedUserUiLanguageReader {
 public:
  explicit ScopedUserUiLanguageReader(uint16_t (*reader)());
  ~ScopedUserUiLanguageReader();
  ScopedUserUiLanguageReader(const ScopedUserUiLanguageReader&) = delete;
  ScopedUserUiLanguageReader& operator=(const ScopedUserUiLanguageReader&) = delete;

 private:
  uint16_t (*previous_)();
};

// The locale text formats use for font fallback: the UI language's locale, or the
// user's default locale for English.
std::u16string TextLocaleName(UiLanguage language, std::u16string_view userDefaultLocale);

}  // namespace Corvan::Widget
