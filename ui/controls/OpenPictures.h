// Lists the pictures open in the editor in a file list, after the files it holds: one item each,
// its preview rendered from the picture itself (the print layout and the panorama list them).
#pragma once

class TFileListView;

namespace PM {
class Picture;
}

// The preview size of a picture of width x height in a thumbnail box: fitted into it along the
// side that limits, each side at least 1 and at most the box's.
void openPicturePreviewSize(int width, int height, int boxWidth, int boxHeight, int& previewWidth, int& previewHeight);
// Appends the open pictures (through the main window's services); nothing without them.
void listOpenPictures(TFileListView& list);
