// What the skin generator makes for the effect panels: the shipped bevel presets of the highlight
// effect and the corner glyphs of the page-turn panel.
#pragma once
#include <QByteArray>
#include <QString>

#include <vector>

struct EffectArtFile {
    QString path; // below the bin folder
    QByteArray bytes;
};

std::vector<EffectArtFile> effectArt();
