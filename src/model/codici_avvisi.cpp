// The warnings of the authors' tools: keys "W1", "W2", … in order. A warning
// tells what the build reads differently from what the author surely meant;
// the build itself reads as it always has. After them the tools' own errors
// ("E1"), found before the build's codes.
#include <array>

#include "model/codici.hpp"

namespace model {
namespace {

// All warnings of the authors' tools, plus the one tool error, kept in key order: W1 to W21, then
// E1. Each Wn entry holds the code 2000 + n (W1 is w_riga_sconosciuta = 2001, W21 is
// w_treno_fuori_linea = 2021), and its short name is the enumerator without its "w_". CTAD deduces
// the element type and the count, 22, from the entries. The unnamed namespace gives the table
// internal linkage, so codici_avviso is its only way out. Each long text is joined from adjacent
// literals, and a split that drops a blank runs two words together.
constexpr std::array avvisi{
    voce_codice{"W1", w_riga_sconosciuta, gravita::avviso, "riga_sconosciuta",
                "unknown row: the build passes over it and its items",
                "A line after \"[generale]\" has the shape of a row (a first item, a comma, "
                "numbers) but its first "
                "item holds no keyword the build looks for there: a misspelt keyword "
                "(\"segnlae\"), a missing "
                "keyword, a keyword with a \"-\" inside, or a row of another section or text (a "
                "\"pendenza\" row "
                "in the general section, a general row after it, a line description row in the "
                "train run). The "
                "build passes over the first item and then over each number as an item of its own, "
                "so the row is "
                "lost without a word. Fix the keyword (the help line names the nearest one) or "
                "move the row."},
    voce_codice{"W2", w_maiuscole, gravita::avviso, "maiuscole",
                "keyword not read: the general section matches it in lower case only",
                "In the line description's general section the kilometric references "
                "(\"progressiva chilometrica "
                "uno\", \"due\", \"tre\"), the background values (\"sfondo uno\", \"due\", "
                "\"tre\") and the signal "
                "repetition (\"ripetizione segnali 4 codici\") are recognised only with their "
                "letters in lower "
                "case. \"Progressiva chilometrica uno\" is passed over and its values stay 0. "
                "Write the keyword in "
                "lower case."},
    voce_codice{"W3", w_due_righe, gravita::avviso, "due_righe",
                "one first item holds the keywords of two rows",
                "The build tests a row's first item against every keyword in turn and reads a row "
                "for each one it "
                "holds, one after the other. An item such as \"velocita aderenza\" therefore reads "
                "a speed-limit "
                "row and then an adhesion row, taking the second row's items from the lines that "
                "follow. Keep one "
                "keyword in each row's first item."},
    voce_codice{"W4", w_non_numero, gravita::avviso, "non_numero",
                "a number item is not a whole number: the build reads it as 0",
                "A number item is read as written only when it is an optional \"-\" and decimal "
                "digits. Anything "
                "else reads as 0 without a word: letters (\"1oo\"), a decimal point (\"900.5\"), a "
                "thousands point "
                "(\"9.500\"), a plus sign, a tab (only blanks and commas separate items), an empty "
                "item. A blank "
                "inside a number (\"10 500\") makes two numbers of it. Values are whole numbers: "
                "the help line says "
                "what the build read and proposes the number meant (9500 for \"9.500\", 13 for "
                "\"12.5\", rounded; in a "
                "position or a length, which are metres, 800 for \"0.8\", taken for kilometres). "
                "The three right-hand speeds of a speed indicator board may be left empty on "
                "purpose and give no "
                "warning."},
    voce_codice{"W5", w_item_e_righe, gravita::avviso, "item_e_righe",
                "a row's items and its line disagree",
                "Each row reads a fixed number of items after its keyword, whatever the line ends. "
                "A row with too "
                "few items reads on into the next line: the next row's keyword becomes this row's "
                "number (0) or "
                "name, and the next row is lost. A row with too many leaves the extra items to be "
                "passed over, or "
                "read as a row of their own when one holds a keyword; a keyword inside a line "
                "starts a row there. "
                "A decimal comma (\"3,5\") makes two items of one value: values are whole numbers, "
                "and the help "
                "line gives the rounded one. The message names the count the row takes; give it "
                "exactly that many "
                "items, on its own line."},
    voce_codice{
        "W6", w_treno_senza_generale, gravita::avviso, "treno_senza_generale",
        "the train run has no \"[generale]\" line: none of its rows is read",
        "The train run compiler passes over everything up to the first item holding \"[generale]\" "
        "(any "
        "case). Without it, or with it misspelt, no train data, speed limit, adhesion, station, "
        "signal, "
        "slowdown or code reduction is compiled, and the build records no code. Add the line "
        "\"[generale]\" before the first row."},
    voce_codice{"W7", w_fuori_ordine, gravita::avviso, "fuori_ordine",
                "rows out of order: a later row with a smaller position",
                "The build relies on the order of some rows. Speed limits, adhesion values and "
                "gradients are "
                "spread over the cells in row order, each from where the row before ended, so a "
                "row with a smaller "
                "position than the one before (or the same) loses a stretch. Curves extend the "
                "plan in order: one "
                "that begins before the curve before it ends is bent only in part, or not at all. "
                "Stations are "
                "numbered in row order, indicator signs take their text slots in row order, and "
                "each mountain "
                "section is set against the one before. Put the rows of each "
                "kind in ascending order of position."},
    voce_codice{"W8", w_tratto_a_zero, gravita::avviso, "tratto_a_zero",
                "a stretch of the route with speed limit 0 or adhesion 0",
                "Read off the compiled cells (up to the last three, which always hold 0): a "
                "stretch where the "
                "speed limit or the adhesion is 0. The message names the row responsible: a first "
                "speed-limit or "
                "adhesion row above position 0 (the cells before it keep 0), a row whose value is "
                "0 as stored (a "
                "speed below 3 km/h, an adhesion of 256, a value that is not a number), or no such "
                "row at all."},
    voce_codice{"W9", w_codifica, gravita::avviso, "codifica",
                "the text is not Windows-1252 as written",
                "Scenario texts are read as Windows-1252, one byte per character. A text saved in "
                "UTF-8 writes "
                "\"è\" as two bytes, which the build takes as two characters (\"Ã¨\") in station "
                "names and sign "
                "texts; five bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) have no character at all. Save "
                "the file in "
                "Windows-1252 (iconv -f UTF-8 -t WINDOWS-1252)."},
    voce_codice{"W10", w_valore_tagliato, gravita::avviso, "valore_tagliato",
                "a value does not fit its field and is cut",
                "Some values are stored in fields of 8 or 16 bits and keep only their low bits: a "
                "gradient outside "
                "-100 to 155, an adhesion outside 0 to 255, a code value above 32767, a slowdown "
                "speed outside 16 "
                "bits, a mountain section type outside its byte. A speed limit that rounds, in "
                "steps of 5 km/h, "
                "outside 0 to 255 stops the build with code 25 where it is stored (at the next "
                "speed-limit row, or "
                "at the end of the train run). The message says what the package holds."},
    voce_codice{"W11", w_oltre_la_fine, gravita::avviso, "oltre_la_fine",
                "a row places something past the route's end",
                "The cells run 7000 m past the route length, and the build accepts every row whose "
                "position lies "
                "within them (a row beyond them is code 15): a station, a signal, a board or sign, "
                "a speed limit or "
                "adhesion value, a gradient, a code reduction placed between the route's end and "
                "there, a curve, a "
                "slowdown or a station area that runs past the end, or a mountain section that "
                "begins before the "
                "end and ends after it, is built without a word, and a mistyped terminus ships. "
                "The message names "
                "the route length. A mountain section wholly past the end is taken as the line's "
                "run-out, as the "
                "embedded line's last one, and gets no warning. Move the row within the route, or "
                "lengthen the "
                "route."},
    voce_codice{"W12", w_ora_fuori, gravita::avviso, "ora_fuori",
                "a time's hours are outside 0 to 23, or its minutes or seconds outside 0 to 59",
                "A station's time (items 14 to 16) or the clock row gives hours outside 0 to 23, "
                "or minutes or "
                "seconds outside 0 to 59. The build stores a station's time as seconds after "
                "midnight, (h x 60 + m) "
                "x 60 + s, so 7:75 becomes 8:15 and 31:52 a time past the day's end, without a "
                "word; the clock's "
                "three numbers are stored as written. A run past midnight writes its times on from "
                "0:00:00 (23:50, "
                "then 0:10). Write each hour from 0 to 23, each minute and second from 0 to 59."},
    voce_codice{
        "W13", w_fermate_fuori_ordine, gravita::avviso, "fermate_fuori_ordine",
        "a stop's time is earlier than the stop's before it",
        "The stations with a stop value and a time (the departures from the stops and the arrival "
        "at the "
        "last one) are taken in row order, and a stop whose time is earlier than the stop's before "
        "it is "
        "reported; stations passed without stopping (0:00:00) are left out. A run past midnight "
        "writes its "
        "times on from 0:00:00 (23:50, then 0:10): a time more than 12 hours earlier than the stop "
        "before is "
        "taken as the next day and is not reported. The build stores every time as written."},
    voce_codice{"W14", w_fuori_intervallo, gravita::avviso, "fuori_intervallo",
                "a value is outside the range the author's guide gives",
                "The build stores these values as written, but outside the ranges of the author's "
                "guide the "
                "package does not hold what was meant: a signal's digits s1 to s3 and d1 to d3, "
                "and rapp, outside 0 "
                "to 9, or sx x 3 + dx outside 0 to 9 (they are packed two to a value, a x 10 + b); "
                "a speed indicator "
                "board's stripes outside 0 to 9, a speed below 0, or a right-hand speed that is "
                "not a multiple of 5 "
                "(packed as speed / 5, rounded); a station type none of 4 to 8, 11, 12, 21, 22, "
                "25, 26, 28, a layout "
                "number outside 0 to 7, or a layout or end extension flag other than 0 and 1; a "
                "mountain section "
                "type none of 1 to 3 and 11 to 13. What types and layout numbers mean is the "
                "simulator's: the guide "
                "gives those the format names and the embedded scenario uses. Values whose meaning "
                "the format leaves "
                "wholly to the simulator (stop values, code values, backgrounds, a slowdown's "
                "stored values) get no "
                "warning."},
    voce_codice{"W15", w_testo_cartello, gravita::avviso, "testo_cartello",
                "an indicator sign's text is not groups of one width",
                "An indicator sign's text is one group in parentheses per line of the sign, all "
                "groups of one width, "
                "padded with blanks before \")\": \"(PONTE  )(DORA   )(RIPARIA)\". A text not made "
                "of such groups, or "
                "whose groups differ in width, is stored as written. The help line gives the "
                "groups padded to the "
                "widest."},
    voce_codice{"W16", w_separatore, gravita::avviso, "separatore",
                "a row's items are separated by semicolons or tabs",
                "Items are separated by commas only (and, between numbers, by blanks). A row "
                "written with \";\" "
                "between its items, as a spreadsheet exports it, or with tabs, is one item up to "
                "the end of its "
                "line: when that item holds a keyword the build reads the row's numbers from the "
                "lines after it, "
                "which are lost as rows (and often a code follows at them); otherwise the line is "
                "passed over. "
                "Each such row is told once, before anything else found at it. Separate the items "
                "with commas."},
    voce_codice{"W17", w_scheda_diversa, gravita::avviso, "scheda_diversa",
                "the timetable card does not agree with the train run",
                "Before it packs a scenario, `scenario-tool pack` sets the timetable card against "
                "the train run's "
                "station rows. Every station the train stops at (a row with a time of day) must be "
                "on the card, "
                "with that time as the departure (or as the arrival, at the last station); every "
                "place the card "
                "shows as a stop (an arrival and a departure, the first departure or the last "
                "arrival) must be a "
                "station of the train run, with a time. Places the train passes (one time, "
                "centred), boards and "
                "other points are not checked. Names are compared without regard to case or to "
                "runs of blanks. "
                "Nothing reads the card but the driver: fix whichever of the two is wrong."},
    voce_codice{"W18", w_rallentamento_senza_fine, gravita::avviso, "rallentamento_senza_fine",
                "a slowdown whose end does not lie past its start",
                "A slowdown's end cell is (x + l) / 50 + 1 and its start cell x / 50 + 1. A length "
                "of 0, one below "
                "25 m, or a negative one puts the end in the start cell (which then holds the "
                "start alone) or before "
                "it: the package holds a slowdown start with no end after it. The build's pass "
                "over the cells then "
                "looks on from the start for an end, placing a code reduction of 180 every 400 m "
                "on the way when the "
                "slowdown is slower than 110 km/h, up to a later slowdown's end or the end of the "
                "cells. The message "
                "names the cell where that stops. Give the slowdown its length in metres (800, not "
                "0.8 or 0)."},
    voce_codice{"W19", w_fermata_e_orario, gravita::avviso, "fermata_e_orario",
                "a station's stop value and time disagree",
                "A station the train stops at has a stop value other than 0 and a time (the "
                "departure, or the "
                "arrival at the last station); a station it passes has stop value 0 and the time "
                "0:00:00. A row with "
                "a stop value and the time 0:00:00, or with stop value 0 and a time, is stored as "
                "written, and the "
                "timetable checks, the card and the simulator take it as one or the other. Give a "
                "stop both, or a "
                "passed station neither."},
    voce_codice{
        "W20", w_orario_stretto, gravita::avviso, "orario_stretto",
        "the timetable cannot be kept: a stop's time leaves less than the least running time",
        "For each stop after the first (the stations with a stop value and a time, in row order), "
        "the "
        "time from the stop before is set against the least time the train needs between the two: "
        "the "
        "cells between their stop cells run at the compiled speed limit, or at a slowdown's speed "
        "within a "
        "slowdown, with no time to speed up, brake or stand. That least time never overestimates "
        "what the "
        "run needs (cells with speed limit 0 count nothing), so a time shorter than it cannot be "
        "kept by any "
        "driver. The message gives both times. Give the stop a later time, or check the stations' "
        "positions and the speed limits."},
    voce_codice{
        "W21", w_treno_fuori_linea, gravita::avviso, "treno_fuori_linea",
        "this train run does not fit this line description: most of its rows lie past the route's "
        "end",
        "More than half of the train run's placed rows (stations, signals, speed limits, adhesion "
        "values, slowdowns, code reductions), and at least three, lie past the route's end that "
        "the "
        "line description gives: the train run was written for another line, or the line "
        "description named is not its own. Each row past the end has a diagnostic of its own (W11, "
        "or code 15 once past the cells), and each names this one as its cause; this one is told "
        "first. Check that the two texts belong together (their names pair them: NAME_linea.txt "
        "and NAME_CODE-.txt), or the route length ('lunghezza percorso')."},
    // Not a warning: an error of the authors' tools, found before the build's own.
    voce_codice{"E1", e_testi_scambiati, gravita::errore, "testi_scambiati",
                "the line description and the train run look swapped",
                "Most rows of the text given as the line description (--line) are train run rows "
                "(\"stazione\", "
                "\"segnale\", \"velocita\", ...) and most rows of the text given as the train run "
                "(--run) are line "
                "description rows (\"lunghezza percorso\", \"pendenza\", \"curvad4\", ...). The "
                "build would read "
                "each as the other: the line description then has no route length (code 104) and "
                "nothing is written. "
                "This one error is reported instead of everything that follows from the swap. Give "
                "the two files "
                "the other way round."},
};

}  // namespace

// The span covers the whole table in its written order: the warnings by key, then E1. The array
// has static storage, so the span stays valid for the whole run. It converts implicitly to a view
// of const entries, so callers cannot change the texts.
std::span<const voce_codice> codici_avviso() { return avvisi; }

}  // namespace model
