// The painting effect's rows (in the sweep only: no library paints strokes like this).
#pragma once

void registerPaintingRows();
