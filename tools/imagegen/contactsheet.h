#pragma once

// A picture of every image of the table for looking at: each image on a
// checkerboard, its frames set apart by lines, with its name and geometry.
#include "imagetable.h"

#include <QImage>
#include <QVector>

// images[i] is the plain (1x) image of rows[i].
QImage contactSheet(const QVector<ImageRow>& rows, const QVector<QImage>& images);
