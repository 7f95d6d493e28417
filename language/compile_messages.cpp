/*
 * Looks up or builds the wording of each compiler message. Fixed messages sit in one table indexed
 * by the value of their Msg, and the four that mention a variable, label or function are put
 * together around that name. The literal parts pass through Sjis on every call, so callers receive
 * finished bytes. A new Msg needs its text at the same position in the table.
 */
#include "language/compile_messages.h"

#include <iterator>

#include "files/shift_jis.h"

namespace tv {
namespace {

// In the order of Msg.
constexpr std::string_view kTexts[] = {
    "importで示しているファイルが存在しない",
    "import文のあとにファイル名が来ていない",
    "ここは、変数名か関数名が来るべき",
    "ファイルスコープに意味不明の文字が...",
    "関数定義で\")\"を忘れている",
    "関数の引数がおかしい(型名は不要です)",
    ",の後がおかしい",
    "関数が{で始まっていない",
    "関数が}で終わっていない",
    "変数宣言がおかしい",
    ",のあとがおかしい",
    "配列変数の添え字が定数でない",
    "配列変数の宣言で ] を忘れている",
    "配列変数の初期化子が{で始まっていない",
    "配列変数の初期化子が}で終わっていない",
    "変数の初期化子が定数でない",
    "カンマなしで配列初期化子が列挙されている",
    "変数はすでに宣言されています。",
    ";を忘れている",
    "プログラム格納の為のデータ領域があふれてしまいました",
    "配列変数の要素数は1から268435455までです",
    "Gotoのあとがラベルでない",
    "}を忘れている",
    "ifで(を忘れている",
    "ifで)を忘れている",
    "不正なbreak",
    "returnで;を忘れている",
    "haltのあとに;を忘れている",
    ";が無いのよーん",
    "forで(を忘れている",
    "forで;を忘れている",
    "forで)を忘れている",
    "whileで(を忘れている",
    "whileで)を忘れている",
    "doに対応するwhileを忘れている",
    "jumpで(を忘れている",
    "jumpで)を忘れている",
    "jumpで;を忘れている",
    "altで{を忘れている",
    "altで}を忘れている",
    "caseで:を忘れている",
    "defaultで:を忘れている",
    "式か文の入れ子が深すぎる",
    "文法エラー",
    "２項演算子の左の値がおかしい",
    "２項演算子の右の値がおかしい",
    "０で除算しています",
    "単項マイナスのあとがおかしい",
    "単項演算子の後ろの値がおかしい",
    "アドレス演算子&が使えない",
    "左括弧を忘れてるよ",
    "文字列の連結記号＋のあとに文字列が来ていない",
    "配列名が数値？",
    "配列の]を忘れている",
    "関数呼出しが(で始まっていない",
    "関数の呼び出しでカンマのあとの数字が省略されている",
    "関数の呼出しパラメータがおかしい",
    "演算子の後ろの値がおかしい",
    "左辺値がおかしいです",
    "右辺値が空です",
    "不正な++もしくは--",
    "宣言されていない変数が使用されている",
    "CCodeGenerator::PutParaで_に対応する$が存在しない",
    "CCodeGenerator::CCodeGeneratorで_2,_1に対応する$が存在しない",
    "このラベルは既に存在しています",
    "プログラム格納の為のデータ領域があふれているのでプログラムは正常に動かないと思われます",
    "スクリプトの内部エラー",
};
// Internal is the last enumerator, so its value plus one is the number of messages. This catches a
// missing or surplus text, but not two texts in the wrong order.
static_assert(std::size(kTexts) == static_cast<size_t>(Msg::Internal) + 1);

// Converts only the fixed halves. The name is copied byte for byte, so it must already be in the
// output encoding.
std::string Around(std::string_view before, std::string_view name, std::string_view after) {
  return Sjis(before) + std::string(name) + Sjis(after);
}

}  // namespace

// The index is not checked at run time, so the argument must be a real enumerator: ImportMissing
// is 0 and picks the first text.
std::string MessageText(Msg message) { return Sjis(kTexts[static_cast<size_t>(message)]); }

std::string UndeclaredVariable(std::string_view name) { return Around("変数 ", name, "が宣言せずに使用されています。"); }
// Differs from UndeclaredVariable only by the space after the name; merging the two would change
// the output.
std::string UndeclaredPointerVariable(std::string_view name) { return Around("変数 ", name, " が宣言せずに使用されています。"); }
std::string UnresolvedLocalLabel(std::string_view name) { return Around("ローカルジャンプラベル ", name, " が未解決です"); }
std::string UnresolvedFunction(std::string_view name) { return Around("関数 ", name, " が未解決です（実体が定義されていません）"); }

}  // namespace tv
