# Draws korvid's nine envelope shapes from the tables printed by the
# korvid_envelopes program (one line per position 0..100, then ftbl0..ftbl8).
# Usage: gnuplot -e "datafile='envelopes.dat'; outfile='envelopes.png'" envelopes.gp
# draw_envelopes.sh does both steps.

if (!exists("datafile")) datafile = 'envelopes.dat'
if (!exists("outfile")) outfile = 'envelopes.png'

set terminal pngcairo noenhanced size 1200,960 font "sans,10"
set output outfile

set multiplot layout 3,3 title "korvid~ envelope shapes (x: percent of the duration inlet, y: envelope value)" font "sans,13"
set xrange [0:100]
set yrange [-0.05:1.1]
set xtics 0,25,100
set ytics 0,0.25,1
set grid
unset key

# Selector value (inlet 8 for the amplitude, inlet 9 for the index) that
# picks each table: v in 0..7 picks ftbl(8-v); any other value picks ftbl0.
selector(n) = (n == 0) ? "8 (or any value not 0..7)" : sprintf("%d", 8 - n)

do for [n=0:8] {
  set title sprintf("ftbl%d: selector %s", n, selector(n))
  plot datafile using 1:(column(n + 2)) with lines linewidth 2 linecolor rgb "#1f5fa8"
}
unset multiplot
