// What the player must see, as readable UTF-8; compare through play::sjis().
//
// These are the tests' own copies, written out on purpose apart from the
// game's text files: a text changed there by mistake must fail here, not be
// taken over by the tests. (Counts, such as the number of pages, do come from
// the game's build; the transcripts are written from the built game, and a
// change to them is a diff that CI shows.)
#pragma once

namespace text {

inline constexpr const char* title = "ヴァルネシカ。\n\n\n制作　　　ゾディマク\nver.体験版\n\nPUSH　ANY KEY & ENTER.\n";
inline constexpr const char* separator = "////////////////////////////////////////////////////\n";
inline constexpr const char* end_notice =
    "////////////////////////////////////////////////////\n体験版0.20は以上となります。";
inline constexpr const char* menu =
    "何をしようか。\n\n\n\n\n\n\n\n"
    "1.探検に行かせる　2.移動　3.休む　4.合成　5.ステータス　6.エッチする　7.あきらめる\n\n\n\n\n";
inline constexpr const char* explore = "水筒と弁当を持たせて見送った。\n";
inline constexpr const char* move = "どこへ行こうか。\n";
inline constexpr const char* rest = "今日は休むことにした。\n";
inline constexpr const char* not_implemented = "未実装です。\n";

}  // namespace text
