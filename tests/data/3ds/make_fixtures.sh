#!/usr/bin/env bash
# Makes the 3DS fixtures with a third-party writer: OBJ + MTL sources are
# written here and exported by `assimp export`. Writes this folder's .3ds
# files and the small textured scene under Data/3ds/ (boxes and a checker
# picture made by ImageMagick). Run from anywhere.
# Needs: assimp-utils imagemagick.
set -euo pipefail
here="$(dirname "$(readlink -f "$0")")"
data="$here/../../../Data/3ds"
mkdir -p "$data"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# box NAME CX CY CZ HALF MATERIAL: an axis-aligned cube of twelve triangles
# with texture coordinates, appended to $obj. Vertex numbers continue from $base.
box() {
    local name=$1 cx=$2 cy=$3 cz=$4 h=$5 material=$6
    echo "o $name" >> "$obj"
    for z in -1 1; do for y in -1 1; do for x in -1 1; do
        awk -v x="$x" -v y="$y" -v z="$z" -v h="$h" -v cx="$cx" -v cy="$cy" -v cz="$cz" \
            'BEGIN { printf "v %.4f %.4f %.4f\n", cx + x * h, cy + y * h, cz + z * h }' >> "$obj"
    done; done; done
    echo "usemtl $material" >> "$obj"
    local b=$base
    # Corners: index = 1 + x + 2y + 4z (x, y, z in 0, 1); faces wind
    # anticlockwise seen from outside.
    for f in "1 3 4 2" "5 6 8 7" "1 2 6 5" "3 7 8 4" "1 5 7 3" "2 4 8 6"; do
        set -- $f
        echo "f $((b+$1))/1 $((b+$2))/2 $((b+$3))/3" >> "$obj"
        echo "f $((b+$1))/1 $((b+$3))/3 $((b+$4))/4" >> "$obj"
    done
    base=$((base + 8))
}

start_obj() { # file.obj
    obj=$1; base=0
    printf 'mtllib %s\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n' "$(basename "${obj%.obj}.mtl")" > "$obj"
}

# The test fixture: a textured cube at the origin and a plain one beside it.
start_obj "$tmp/two_boxes.obj"
box textured 0 0 0 1 checker
box plain 3 0 0 0.5 red
cat > "$tmp/two_boxes.mtl" <<MTL
newmtl checker
Kd 1 1 1
map_Kd checker.bmp
newmtl red
Kd 1 0 0
MTL
assimp export "$tmp/two_boxes.obj" "$here/two_boxes.3ds" > "$tmp/log" || { cat "$tmp/log"; exit 1; }

# Three squares side by side in one object, of three materials: red and
# blue colour-only ones and a textured one between them. The writer stores
# each material's faces as an object of their own and its colours as floats,
# and starts the editor chunk with a material (its unused default one).
start_obj "$tmp/materials.obj"
echo "o panel" >> "$obj"
for x in -2.5 0 2.5; do
    awk -v x="$x" 'BEGIN { printf "v %.1f -1 0\nv %.1f -1 0\nv %.1f 1 0\nv %.1f 1 0\n", x - 1, x + 1, x + 1, x - 1 }' >> "$obj"
done
square() { echo "f $(($1+1))/1 $(($1+2))/2 $(($1+3))/3"; echo "f $(($1+1))/1 $(($1+3))/3 $(($1+4))/4"; }
{
    echo "usemtl red"; square 0
    echo "usemtl checker"; square 4
    echo "usemtl blue"; square 8
} >> "$obj"
cat > "$tmp/materials.mtl" <<MTL
newmtl red
Kd 1 0 0
newmtl checker
Kd 1 1 1
map_Kd checker.bmp
newmtl blue
Kd 0.1 0.2 0.9
MTL
assimp export "$tmp/materials.obj" "$here/materials.3ds" > "$tmp/log" || { cat "$tmp/log"; exit 1; }

# The scene for viewing: three textured cubes of two pictures and a plain one.
start_obj "$tmp/scene.obj"
box left -2.5 0 0 1 checker
box middle 0 0.5 0 1.25 stripes
box right 2.5 0 0 1 checker
box ground 0 -11.5 0 10 plain
cat > "$tmp/scene.mtl" <<MTL
newmtl checker
Kd 1 1 1
map_Kd checker.bmp
newmtl stripes
Kd 1 1 1
map_Kd stripes.bmp
newmtl plain
Kd 0.5 0.5 0.5
MTL
assimp export "$tmp/scene.obj" "$data/boxes.3ds" > "$tmp/log" || { cat "$tmp/log"; exit 1; }
# Two colours each: red and white squares, blue and white stripes.
convert -size 4x4 xc:white -fill '#c03020' -draw 'point 0,0' -draw 'point 1,1' -draw 'point 2,0' -draw 'point 3,1' \
    -draw 'point 0,2' -draw 'point 1,3' -draw 'point 2,2' -draw 'point 3,3' -filter point -resize 64x64 \
    -type TrueColor BMP3:"$data/checker.bmp"
convert -size 4x1 xc:white -fill '#2050c0' -draw 'point 0,0' -draw 'point 2,0' -filter point -resize 64x64\! \
    -type TrueColor BMP3:"$data/stripes.bmp"

# A square facing +z, x and y in [-1, 1], its texture coordinates over the
# whole picture (v = 0 at its bottom edge), mapped with the picture whose top
# half is red and bottom half blue (tests/data/textures/make_halves.sh).
cat > "$tmp/halves_square.obj" <<OBJ
mtllib halves_square.mtl
vt 0 0
vt 1 0
vt 1 1
vt 0 1
o square
v -1 -1 0
v 1 -1 0
v 1 1 0
v -1 1 0
usemtl halves
f 1/1 2/2 3/3
f 1/1 3/3 4/4
OBJ
cat > "$tmp/halves_square.mtl" <<MTL
newmtl halves
Kd 1 1 1
map_Kd halves.png
MTL
assimp export "$tmp/halves_square.obj" "$here/halves_square.3ds" > "$tmp/log" || { cat "$tmp/log"; exit 1; }
