# Imports a PGN file into a new Scid database and prints each game as Scid
# has it, one line per game: Event|White|FEN. Scid's warnings go to standard
# error, one per line. The lines are written in UTF-8, whatever the locale.
#   tkscid scid-read.tcl DATABASE PGN
fconfigure stdout -encoding utf-8
set base [sc_base create [lindex $argv 0]]
set result [sc_base import $base [lindex $argv 1]]
puts -nonewline stderr [lindex $result 1]
set games [sc_base numGames $base]
for {set i 1} {$i <= $games} {incr i} {
    sc_game load $i
    puts "[sc_game tags get Event]|[sc_game tags get White]|[sc_pos fen]"
}
sc_base close $base
exit 0
