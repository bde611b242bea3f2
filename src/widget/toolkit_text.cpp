/*
 * Holds the toolkit's 32 texts in five languages and decides which language they are shown in. The
 * language is the override when one is set; otherwise it is a choice cached on the first query
 * from the installed LANGID reader, or English when there is none. Replacing the reader clears
 * that cache. The Scoped classes save the override or the reader and restore it when they end.
 */
#include "widget/toolkit_text.h"

namespace Corvan::Widget {

namespace {

// Rows are text ids, and columns follow the UiLanguage values 0..4, so a new language needs a
// column in the same position as its enumerator.
constexpr int kTextCount = 32;
constexpr int kLanguageCount = 5;

// Columns: English, Korean, Japanese, Chinese (Simplified), Chinese (Traditional).
constexpr std::u16string_view kTexts[kTextCount][kLanguageCount] = {
    {u"OK", u"확인", u"OK", u"确定", u"確定"},
    {u"Cancel", u"취소", u"キャンセル", u"取消", u"取消"},
    {u"Yes", u"예", u"はい", u"是", u"是"},
    {u"No", u"아니요", u"いいえ", u"否", u"否"},
    {u"Close", u"닫기", u"閉じる", u"关闭", u"關閉"},
    {u"&Undo", u"실행 취소(&U)", u"元に戻す(&U)", u"撤销(&U)", u"復原(&U)"},
    {u"Cu&t", u"잘라내기(&T)", u"切り取り(&T)", u"剪切(&T)", u"剪下(&T)"},
    {u"&Copy", u"복사(&C)", u"コピー(&C)", u"复制(&C)", u"複製(&C)"},
    {u"&Paste", u"붙여넣기(&P)", u"貼り付け(&P)", u"粘贴(&P)", u"貼上(&P)"},
    {u"&Delete", u"삭제(&D)", u"削除(&D)", u"删除(&D)", u"刪除(&D)"},
    {u"Select &All", u"모두 선택(&A)", u"すべて選択(&A)", u"全选(&A)", u"全選(&A)"},
    {u"toggle switch", u"토글 스위치", u"トグル スイッチ", u"切换开关", u"切換開關"},
    {u"List", u"목록", u"リスト", u"列表", u"清單"},
    {u"Tree", u"트리", u"ツリー", u"树状结构", u"樹狀結構"},
    {u"Vertical scroll bar", u"세로 스크롤 막대", u"垂直スクロール バー", u"垂直滚动条", u"垂直捲軸"},
    {u"Horizontal scroll bar", u"가로 스크롤 막대", u"水平スクロール バー", u"水平滚动条", u"水平捲軸"},
    {u"Ascending", u"오름차순", u"昇順", u"升序", u"遞增"},
    {u"Descending", u"내림차순", u"降順", u"降序", u"遞減"},
    {u"More options", u"옵션 더 보기", u"その他のオプション", u"更多选项", u"更多選項"},
    {u"Color", u"색", u"色", u"颜色", u"色彩"},
    {u"Recent colors", u"최근 색", u"最近使った色", u"最近使用的颜色", u"最近使用的色彩"},
    {u"Hex", u"16진수", u"16進数", u"十六进制", u"十六進位"},
    {u"Red", u"빨강", u"赤", u"红", u"紅"},
    {u"Green", u"초록", u"緑", u"绿", u"綠"},
    {u"Blue", u"파랑", u"青", u"蓝", u"藍"},
    {u"Opacity", u"불투명도", u"不透明度", u"不透明度", u"不透明度"},
    {u"Hue", u"색조", u"色相", u"色调", u"色調"},
    {u"Saturation and brightness", u"채도와 밝기", u"彩度と明度", u"饱和度和亮度", u"飽和度和亮度"},
    {u"Palette", u"팔레트", u"パレット", u"调色板", u"調色盤"},
    {u"None", u"없음", u"なし", u"无", u"無"},
    {u"Press a shortcut", u"단축키를 누르세요", u"ショートカットを押してください", u"请按快捷键", u"請按快速鍵"},
    {u"Clear shortcut", u"단축키 지우기", u"ショートカットを消去", u"清除快捷键", u"清除快速鍵"},
};

constexpr uint16_t kLangChinese = 0x04;
constexpr uint16_t kLangJapanese = 0x11;
constexpr uint16_t kLangKorean = 0x12;
constexpr uint16_t kSubTaiwan = 0x01;
constexpr uint16_t kSubHongKong = 0x03;
constexpr uint16_t kSubMacao = 0x05;

// Set only by SetUiLanguage and ScopedUiLanguage; it never clears the cached automatic choice.
std::optional<UiLanguage> overrideLanguage;
// Cached so the reader is called at most once between reader changes.
std::optional<UiLanguage> automaticLanguage;
uint16_t (*userLanguageReader)() = nullptr;

}  // namespace

std::u16string_view ToolkitText(int id, UiLanguage language) {
  int column = int(language);
  // Out-of-range ids or language values give an empty view. Otherwise the view refers to a string
  // literal, which stays valid for the program's lifetime.
  if (id < 0 || id >= kTextCount || column < 0 || column >= kLanguageCount) return {};
  return kTexts[id][column];
}

std::u16string_view ToolkitText(int id) { return ToolkitText(id, CurrentUiLanguage()); }

void SetUiLanguage(std::optional<UiLanguage> language) { overrideLanguage = language; }

UiLanguage CurrentUiLanguage() {
  if (overrideLanguage) return *overrideLanguage;
  if (!automaticLanguage) {
    // Without a reader, English is cached and kept until a reader is installed.
    automaticLanguage = userLanguageReader ? UiLanguageFromLangId(userLanguageReader()) : UiLanguage::English;
  }
  return *automaticLanguage;
}

UiLanguage UiLanguageFromLangId(uint16_t langId) {
  // A LANGID packs the primary language in the low 10 bits and the sublanguage in the top 6.
  uint16_t primary = langId & 0x3FF;
  uint16_t sub = langId >> 10;
  switch (primary) {
    case kLangKorean: return UiLanguage::Korean;
    case kLangJapanese: return UiLanguage::Japanese;
    case kLangChinese:
      // For example, 0x0404 has primary 0x04 and sub 1, which gives Traditional; 0x0804 has sub 2
      // and gives Simplified.
      return sub == kSubTaiwan || sub == kSubHongKong || sub == kSubMacao ? UiLanguage::ChineseTraditional
                                                                          : UiLanguage::ChineseSimplified;
    default: return UiLanguage::English;
  }
}

void SetUserUiLanguageReader(uint16_t (*reader)()) {
  userLanguageReader = reader;
  // Cleared so the next CurrentUiLanguage asks the new reader.
  automaticLanguage.reset();
}

std::optional<UiLanguage> UiLanguageOverride() { return overrideLanguage; }

// Saves the raw override, nullopt included, so restoring nullopt returns to the automatic choice.
ScopedUiLanguage::ScopedUiLanguage(std::optional<UiLanguage> language) : previous_(overrideLanguage) {
  overrideLanguage = language;
}
ScopedUiLanguage::~ScopedUiLanguage() { overrideLanguage = previous_; }

// Restoring also goes through SetUserUiLanguageReader, so the cache is cleared again on the way
// out.
ScopedUserUiLanguageReader::ScopedUserUiLanguageReader(uint16_t (*reader)()) : previous_(userLanguageReader) {
  SetUserUiLanguageReader(reader);
}
ScopedUserUiLanguageReader::~ScopedUserUiLanguageReader() { SetUserUiLanguageReader(previous_); }

std::u16string TextLocaleName(UiLanguage language, std::u16string_view userDefaultLocale) {
  switch (language) {
    case UiLanguage::Korean: return u"ko-KR";
    case UiLanguage::Japanese: return u"ja-JP";
    case UiLanguage::ChineseSimplified: return u"zh-CN";
    case UiLanguage::ChineseTraditional: return u"zh-TW";
    case UiLanguage::English: break;
  }
  // English has no locale of its own and uses the caller's default, copied into the returned
  // string.
  return std::u16string(userDefaultLocale);
}

}  // namespace Corvan::Widget
