#!/bin/sh
# Draws the world-props send dialog's pictures into resources/ (plain shapes in the
# dialog's colours, at the sizes the dialog lays them out). Needs ffmpeg. The results are
# committed.
set -eu
out=$(cd "$(dirname "$0")/.." && pwd)/resources

# draw NAME WIDTH HEIGHT R G B A: every channel an ffmpeg geq expression of X, Y, W, H.
draw() {
    ffmpeg -loglevel error -y -f lavfi -i "color=c=black@0:s=$2x$3,format=rgba" \
        -vf "format=rgba,geq=r='$4':g='$5':b='$6':a='$7'" -frames:v 1 -update 1 "$out/$1"
}

# The panel: white with a blue title band and a thin grey frame.
edge='lt(X,1)+lt(Y,1)+gt(X,W-2)+gt(Y,H-2)'
draw worldPropsBg.png 280 345 \
    "if($edge,190,if(lt(Y,6),61,250))" "if($edge,190,if(lt(Y,6),130,250))" "if($edge,190,if(lt(Y,6),201,250))" 255
# A field: white with a grey frame.
draw worldPropsTextFieldBg.png 140 21 "if($edge,170,255)" "if($edge,170,255)" "if($edge,170,255)" 255
draw worldPropsTextViewBg.png 260 61 "if($edge,170,255)" "if($edge,170,255)" "if($edge,170,255)" 255
# Close: a dark disc with a white cross.
disc='lt(hypot(X-W/2,Y-H/2),W/2-4)'
cross='lt(abs(X-Y),2)+lt(abs(X-(W-1-Y)),2)'
draw voteclose.png 40 40 "if($cross*lt(hypot(X-W/2,Y-H/2),W/4),255,60)" \
    "if($cross*lt(hypot(X-W/2,Y-H/2),W/4),255,60)" "if($cross*lt(hypot(X-W/2,Y-H/2),W/4),255,60)" "if($disc,230,0)"
# Down arrow: a grey triangle pointing down.
draw worldPropsDown.png 21 21 120 120 120 "if(gt(Y,6)*lt(Y,15)*lt(abs(X-10),(15-Y)),255,0)"
# The spacecraft: a blue saucer; the missile: a red body with a point.
draw worldPropsShip.png 90 45 40 90 200 "if(lt(hypot((X-45)/40,(Y-26)/10),1)+lt(hypot((X-45)/14,(Y-18)/10),1),255,0)"
draw worldPropsMissiles.png 90 45 210 50 40 "if(gt(X,10)*lt(X,70)*lt(abs(Y-22),6)+gt(X,69)*lt(abs(Y-22),(85-X)*6/15),255,0)"
# The ticked box: a green rounded box with a white tick (the chosen prop's mark, and the
# registration's agreed terms beside the empty box).
tick='between(X,3,6)*lt(abs(Y-X-4),1.5)+between(X,6,12)*lt(abs(Y-16+X),1.5)'
draw agreeRegistRule_selecte.png 15 15 "if($tick,255,40)" "if($tick,255,170)" "if($tick,255,70)" \
    "if(lt(hypot(max(abs(X-7)-4,0),max(abs(Y-7)-4,0)),3.5),255,0)"
# Send: an orange rounded bar.
draw worldPropsSend.png 125 44 255 120 0 \
    "if(lt(hypot(max(abs(X-62)-40,0),max(abs(Y-22)-0,0)),20),255,0)"
