/*
 * Holds the text --help prints. helpText returns a view of one string literal with static storage,
 * so the view stays valid for the whole run, and cliMain writes it with fwrite by its size, adding
 * nothing.
 */
#include "Help.h"

namespace vorlane::cli {

namespace {

// Raw string, so backslashes, quotes and tabs such as \t appear exactly as typed, and the
// non-ASCII characters go out byte for byte as the literal holds them, whatever the terminal's
// encoding. The text restates facts fixed elsewhere, and they change together: the version on its
// first line is kVersion, which --version prints separately; the exit statuses 0 to 3 are kOk,
// kFileFailed, kUsage and kTooLarge; the commands and the options each takes are the rows of
// kCommands; and every spelling such as -x/--hex, -n or -0 is a row of kFlags.
constexpr std::string_view kHelp =
    R"(vorlane-cli 1.0.0.0 — Vorlane's text tools from the command line
(Vorlane 的命令行工具：批量替换、合并、分割、加密)

Usage:
  vorlane-cli progressive [-e ENC] [-x] FIND REPLACEMENT   progressive replace of stdin
  vorlane-cli scramble   [--pass P | --caption] [-x]      scramble stdin
  vorlane-cli unscramble [--pass P | --caption] [-x]      unscramble stdin
  vorlane-cli extract [-e ENC]                      keep the one-byte characters of stdin
  vorlane-cli front [-e ENC] [-x] DELIM             the part of stdin before DELIM
  vorlane-cli replace PAIRS... [--one-pass] [-e ENC] [--jobs N] [--dry-run]
                      [--report FILE|-] [--files-from FILE|- [-0]] [INPUT...]
                                                    each INPUT to INPUT.bak.txt
  vorlane-cli convert --to ENC [--from ENC] [--eol keep|crlf|lf] [--in-place]
                      [--jobs N] [--dry-run] [--report FILE|-] [--files-from FILE|- [-0]]
                      [INPUT...]                    each INPUT to INPUT.bak.txt in ENC
  vorlane-cli chapters [--rule NAME | --pattern P] [--out DIR] [--dry-run] [--strict]
                       [--check] [--report FILE|-] [-e ENC] NOVEL
                                                    NOVEL cut into a file per chapter
  vorlane-cli merge -o OUT INPUT...                 INPUTs back to back into OUT
  vorlane-cli encrypt INPUT...                      each INPUT to INPUT.bak.txt
  vorlane-cli decrypt INPUT...                      each INPUT to INPUT.bak.txt
  vorlane-cli scan [WALK] DIR                       the paths a folder scan lists
  vorlane-cli --help | --version
Each command refuses an option it does not use (exit 2), as merge does --rule.

convert: --to utf-8|utf-8-bom|gbk|gb18030 is the target; --from (default auto) how the
inputs are read; --eol changes line ends (keep by default). Nothing is lost or guessed:
an input holding bytes that are no character of its encoding, or a character the
target lacks, is refused with the first such place (line, column, the bytes or the
character) and gets no output; every result is decoded again and compared with the
input's characters before it is written. An input whose bytes would not change is
reported unchanged and not written. --in-place replaces each input itself, atomically
and durably, instead of writing INPUT.bak.txt. The report has "from" and "to" in place
of "encoding" and "replacements".
  vorlane-cli convert -r --to utf-8 --in-place 书库

chapters: a heading is a whole line of at most 40 characters that the rule takes:
--rule chinese (default: numbered and named), numbered (第N章 节 回 卷 集 部 篇, N in
Arabic, full-width or Chinese numerals, then a space, a mark or the line's end: 第3节课
and 第一部分 are no headings), named (序章 楔子 引子 序言 前言 终章 尾声 后记 番外N), english
(Chapter N), or --pattern P, a regular expression found in the line. The table of
contents (index, line, characters, title) says what looks wrong: a number missing,
repeated or going backwards, a chapter under 100 characters or over 50,000, text
before the first heading; --dry-run prints it and writes nothing. Otherwise each
chapter goes to "0001 第一章 风起.txt" in a new folder beside the novel (its name
without .txt, or --out DIR; a folder that exists is refused), in the novel's encoding
and with its byte-order mark; the text before the first heading is "0000 正文前.txt".
Merging the files in name order gives the novel's bytes exactly; --check does it and
compares. --report writes one JSON object a chapter. Exit 1 when --strict and there
are warnings.

Folders. A folder given to replace, convert, merge, encrypt or decrypt stands for the files in
it (WALK): *.txt, not this program's own outputs (*.bak.txt), no hidden names, in
natural order (第2章 before 第10章). -r/--recursive goes into sub-folders too (a
folder's files before its sub-folders, depth first). -g/--glob MASK (again and again)
chooses the files instead, as ignore files write them: *.txt, **/草稿/**, and !MASK
leaves out; the last mask that matches a path decides, and with any plain mask a file
must match one. --hidden takes names starting with '.'; -L/--follow follows symbolic
links (a loop is named and walked once, each file taken once). scan lists what the
window's folder scan lists, or with any of these options what the walk takes.
  vorlane-cli replace -r -g '*.txt' -g '!**/草稿/**' --pairs p.tsv 书库

Encodings. -e/--encoding auto|gbk|gb18030|utf-8 (default auto) says how the inputs
of progressive, extract, front and replace are read. Under auto each input is taken
by its bytes: a UTF-8 byte-order mark, or valid UTF-8 with a non-ASCII character,
means utf-8 (a short text, under 4 KB, that GBK reads as well is judged by what each
reading says); otherwise a GB18030 four-byte character means gb18030; otherwise gbk.
A gbk input of replace is worked on as gb18030 (gbk is its two-byte part): when a
replacement brings a character gbk lacks, its output is written in gb18030 and the
report says "written_as": "gb18030". With a given encoding, an input holding bytes that
are no character of it is refused; -e gbk fails an input whose result gbk cannot hold.
A find an input's encoding cannot hold is named on standard error and in the report.
Every other output keeps its input's encoding and byte-order mark. A UTF-16 or UTF-32 file
is refused and gets no output. A find matches only whole characters, never the bytes
across the join of two.

FIND, REPLACEMENT and DELIM are text in the terminal's encoding (the locale's; under
the C locale, valid UTF-8 counts as UTF-8, other bytes are used as they are) and are
converted into each input's encoding. A find the input's encoding cannot hold cannot
occur in it; a replacement it cannot hold fails that input with a message. With
-x/--hex they are exact bytes in hexadecimal (e.g. d6d0 for 中 in GBK), used unchanged
in every input. Pass phrases given as text are converted into GBK, as the window's are.

The pairs file has one pair a line, find<TAB>replacement, with the escapes \t \n \r
\\; blank lines are skipped. It may be UTF-8 (with or without a byte-order mark),
GB18030 or GBK; its pairs are converted into each input's encoding, and a pair whose
find an input's encoding cannot hold is skipped there.

replace takes its pairs from any number of these, in the order given (PAIRS):
  --pairs FILE        a pairs file
  --dict FILE         a text dictionary: UTF-8, key<TAB>candidate candidate..., the
                      first candidate is the replacement (character tables with phrases)
  --pair FIND REPL    one pair
  --regex PAT REPL    one regular-expression pair
The pairs run in turn, each over what the one before it left: a literal pair by the
progressive rule, a regular-expression pair as one global pass (never repeated). With
--one-pass the whole list runs in one pass instead: at each character the longest find
that matches there wins (equal finds: the earlier pair) and replacements are never
looked at again, so --pair 甲 乙 --pair 乙 甲 swaps; a dictionary's phrases come before its
characters. A one-pass list takes no regular expressions.
Regular expressions (PCRE2 syntax, Unicode) match each input's characters in its own
encoding: [一-龥] works in GBK, a GB18030 four-byte character is one ., \d takes ０-９,
bytes that are no character are never matched and stay as they are. ^ and $ match at
each line; . takes no line end ((?s) lets it). The replacement takes $0 $1 ${12}
${name} $$, \t \n \r \\ and \U \L \E; a group that did not take part gives nothing.
A pattern that does not compile is refused before anything is read (exit 2); one that
backtracks without end fails the input it runs on (exit 1). In a pairs file a third
field regex marks a regular expression: find<TAB>replacement<TAB>regex, both taken
as they stand. Examples:
  vorlane-cli replace --regex '^本章未完.*\R' '' --regex '^第(\d+)章' '第$1回' *.txt
  vorlane-cli replace --one-pass --dict STPhrases.txt --dict STCharacters.txt novel.txt

replace: --dry-run (-n) does everything but the writing. --report FILE writes one
JSON object a line per input, in list order, as each ends: {"input", "output",
"encoding": "gbk"|"gb18030"|"utf-8"|null, "replacements": N, "status": "written"|
"unchanged"|"dry-run"|"failed"|"skipped"|"too-large", "written_as" (when the output is
in another encoding), "message" (when there is one)};
names that are not valid UTF-8 also get "input_hex"/"output_hex". With --report - the
report is all that goes to standard output. --files-from FILE (- for standard input)
reads input paths one a line, or NUL-separated with -0, before any INPUT given. A big
list split across processes and hosts (the files and the pairs file on every host):
  find corpus -name '*.txt' -print0 | parallel --pipe --recend '\0' -N 20000 \
      -S host1,host2 vorlane-cli replace --pairs p.tsv --files-from - -0 --report - \
      >report.jsonl

The default pass phrase is the one the window uses for files; --caption uses the
greeting's. The scrambling hides text from a casual look; it is NOT encryption.

Exit status: 0 all done; 1 some file failed; 2 usage error or pass-phrase mismatch;
3 a result grew past the size bound.
)";

}  // namespace

// A view of the whole text without a terminating NUL; cliMain calls it twice, for the data and the
// size, and both refer to the same literal.
std::string_view helpText() {
    return kHelp;
}

}  // namespace vorlane::cli
