/*
 * Holds the update check's texts in a fixed table of nine rows by five language columns and fills
 * placeholders in them. UpdateText picks a cell using the enum's integer value as the row and the
 * language's integer value as the column. ExpandUpdateText then scans the chosen text once, left
 * to right, and puts the caller's values in place of the placeholders.
 */
#include "kit/update_text.h"

#include <utility>

namespace Corvan::Widget::Kit {

namespace {

// One row per UpdateTextId value, 0 through 8, and each id is used directly as the row index.
constexpr int kTextCount = 9;
constexpr int kLanguageCount = 5;

// Columns in the toolkit's language order: English, Korean, Japanese, Chinese
// (Simplified), Chinese (Traditional).
constexpr std::u16string_view kTexts[kTextCount][kLanguageCount] = {
    {u"{app} update", u"{app} 업데이트", u"{app} の更新", u"{app} 更新", u"{app} 更新"},
    {u"Don't show for a week", u"일주일 동안 보지 않기", u"1 週間表示しない", u"一周内不再显示", u"一週內不再顯示"},
    {u"Version {new} is available. You have version {current}.",
     u"{new} 버전을 내려받을 수 있습니다. 지금 사용 중인 버전은 {current}입니다.",
     u"バージョン {new} を入手できます。現在のバージョンは {current} です。",
     u"可以下载版本 {new}。当前版本为 {current}。", u"可以下載版本 {new}。目前版本為 {current}。"},
    {u"You have the latest version ({current}).", u"지금 사용 중인 {current} 버전이 최신 버전입니다.",
     u"最新バージョン ({current}) を使用しています。", u"当前版本 ({current}) 已是最新版本。",
     u"目前版本 ({current}) 已是最新版本。"},
    {u"Could not check for a new version. Check the internet connection and try again.",
     u"새 버전을 확인하지 못했습니다. 인터넷 연결을 확인한 뒤 다시 시도하세요.",
     u"新しいバージョンを確認できませんでした。インターネット接続を確認してから、もう一度お試しください。",
     u"无法检查新版本。请检查网络连接后重试。", u"無法檢查新版本。請檢查網路連線後再試一次。"},
    {u"Open download page", u"다운로드 페이지 열기", u"ダウンロード ページを開く", u"打开下载页面", u"開啟下載頁面"},
    {u"Skip this version", u"이 버전 건너뛰기", u"このバージョンをスキップ", u"跳过此版本", u"略過此版本"},
    {u"Close", u"닫기", u"閉じる", u"关闭", u"關閉"},
    {u"Check for updates", u"업데이트 확인", u"更新の確認", u"检查更新", u"檢查更新"},
};

}  // namespace

std::u16string_view UpdateText(UpdateTextId id, UiLanguage language) {
  int column = int(language);
  // A negative language value, or one of 5 and above, falls back to column 0, the English text.
  if (column < 0 || column >= kLanguageCount) column = 0;
  return kTexts[int(id)][column];
}

std::u16string ExpandUpdateText(std::u16string_view text, const UpdateTextValues& values) {
  // One pass, so that a replacement is never searched for names itself.
  const std::pair<std::u16string_view, std::u16string_view> names[] = {{u"{app}", values.app},
                                                                       {u"{new}", values.newVersion},
                                                                       {u"{current}", values.currentVersion}};
  std::u16string out;
  // Each step either consumes a whole placeholder or copies one code unit, so the text shrinks on
  // every pass and the loop ends. An unknown name such as "{old}" is copied unchanged.
  while (!text.empty()) {
    bool replaced = false;
    for (const auto& [name, value] : names) {
      if (text.starts_with(name)) {
        out += value;
        text.remove_prefix(name.size());
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      out.push_back(text.front());
      text.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace Corvan::Widget::Kit
