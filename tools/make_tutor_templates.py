#!/usr/bin/env python3
"""Writes the task assistant's dialog templates to resources/data/resources/rcdata/TUTOR_*.

Run from the repository root. The files are UTF-8 with a UTF-8 declaration."""
import os

OUT = os.path.join("resources", "data", "resources", "rcdata")
NBSP = "\u00a0"


def attrs(**kw):
    return "".join(f' {k}="{v}"' for k, v in kw.items())


def comp(cls, indent, children=None, **kw):
    pad = "  " * indent
    if children is None:
        return f'{pad}<Component class="{cls}"{attrs(**kw)}/>\n'
    return f'{pad}<Component class="{cls}"{attrs(**kw)}>\n' + "".join(children) + f"{pad}</Component>\n"


def layout(indent, orientation):
    return "  " * indent + f'<Layout class="FlowLayout" orientation="{orientation}" hgap="8" vgap="8"/>\n'


def text(caption, **kw):
    return lambda i: comp("TextBlock", i, caption=caption, **kw)


def image(file, **kw):
    return lambda i: comp("Image", i, file=file, **kw)


def button(name, caption, w=100, h=30):
    return lambda i: comp("Button", i, name=name, caption=caption, width=w, height=h)


def link(name, caption):
    return lambda i: comp("TextLink", i, name=name, caption=caption)


def hpanel(*items):
    return lambda i: comp("Panel", i, [layout(i + 1, "horizontal")] + [f(i + 1) for f in items])


def step(file, caption):
    return hpanel(image(file), text(caption))


def brush_row():
    return hpanel(*[(lambda n: lambda i: comp("Button", i, name=f"BrushButton{n}",
                                                phases=f"SkinTutor.BrushButton{n}"))(n) for n in range(1, 5)])


def slider(name, left, lo, hi, pos, label=None, label_width=80):
    def build(i):
        kids = []
        if label is not None:
            kids.append(comp("TextBlock", i + 1, caption=label, left=10, top=0, width=label_width, height=20))
        kids.append(comp("TrackBar", i + 1, name=name, orientation="horizontal", left=left, top=0, width=121,
                         height=16, Min=lo, Max=hi, Pos=pos))
        return comp("Panel", i, kids, width=200, height=20, sizeadaption="fixed")
    return build


def fixed_panel(items, name=None, w=200, h=23):
    def build(i):
        kw = {"name": name} if name else {}
        return comp("Panel", i, [f(i + 1) for f in items], **kw, width=w, height=h, sizeadaption="fixed")
    return build


def at(cls, l, t, w=None, h=None, **kw):
    geo = {"left": l, "top": t}
    if w is not None:
        geo.update(width=w, height=h)
    return lambda i: comp(cls, i, **kw, **geo)


def numedit(name, l, w=40):
    return lambda i: comp("NumEdit", i, name=name, left=l, top=0, width=w, height=23, Min=1, Max=32000)


def dialog(caption, items):
    body = "".join(f(1) for f in items)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            "<!-- Task assistant: " + caption.replace("--", "-") + " -->\n"
            f'<Dialog caption="{caption}">\n' + layout(1, "vertical") + body + "</Dialog>\n")


T = {}
T["TUTOR_CAT_1"] = dialog("Quick image optimization", [
    link("LinkRedEyes", "Remove red eyes"), link("LinkOptLight", "Optimize lighting"),
    link("LinkOptColor", "Optimize image color"), link("LinkOptSharpen", "Correct image sharpness")])
T["TUTOR_CAT_2"] = dialog("Detailed image editing", [
    link("LinkCreatePanorama", "Create panorama pictures"), link("LinkExtractObjects", "Isolate people/objects"),
    link("LinkBrightenAreas", "Brighten areas"), link("LinkRemoveScratches", "Remove scratches and stains"),
    link("LinkEditTitle", "Create picture title"), link("LinkClone", "Clone")])
T["TUTOR_CAT_3"] = dialog("Effects and filters", [
    link("LinkWarp", "Artistic Distortion"), link("LinkPenvara", "Transform into painting"),
    link("LinkRotationBlur", "Rotation effect"), link("LinkEmboss", "Emboss")])
T["TUTOR_CAT_4"] = dialog("Change image format", [
    link("LinkRotatePicture", "Rotate image"), link("LinkMirrorPicture", "Mirror image"),
    link("LinkCropPicture", "Crop image"), link("LinkScalePicture", "Scale image"),
    link("LinkPageSize", "Change page size")])
T["TUTOR_RED_EYES"] = dialog("Remove red eyes", [
    step("1.png", "Select tool size:"), brush_row(),
    step("2.png", "Move the mouse pointer over the red eyes."), image("RedEye.png"),
    step("3.png", "Now left-click until the natural eye color has been restored."), image("BlackEye.png")])
T["TUTOR_OPT_LIGHT"] = dialog("Optimize lighting", [
    text("Automatically adjust exposure"), button("BtAutoContrast", "Auto exposure"), text("Change settings"),
    slider("TbBrightness", 80, -255, 255, 0, "Shadow:"), slider("TbContrast", 80, -128, 127, 0, "Mid tones:"),
    slider("TbGamma", 80, 25, 250, 100, "Lights:")])
T["TUTOR_OPT_COLOR"] = dialog("Optimize color", [
    text("Optimize color automatically"), button("BtAutoColor", "Auto color"), text("Change settings "),
    image("OptColor.png")])
T["TUTOR_OPT_SHARPEN"] = dialog("Correct image sharpness", [
    hpanel(image("Sharpen1.png"), image("Sharpen2.png")), text("Set sharpening strength:"),
    button("BtSharpLight", "Light"), button("BtSharpMedium", "Medium"), button("BtSharpStrong", "Hard")])
T["TUTOR_CREATE_PANORAMA"] = dialog("Create panorama pictures", [
    step("1.png", "All opened images will be shown to you in the area &quot;Available images&quot;. "
                  "Click on &quot;Add&quot; to load more images."),
    hpanel(image("Panorama1.png"), image("Panorama2.png")),
    step("2.png", "Now drag the photos into the &quot;preview&quot; one by one or click on &quot;Add image&quot;."),
    step("3.png", "Select &quot;Current overlap&quot; from the menu of the image pair you would like to edit. "
                  "The sliders let you precisely adjust each image overlap."),
    image("Panorama3.png")])
T["TUTOR_EXTRACT_OBJECTS"] = dialog("Isolate people/objects", [
    step("1.png", "Select a lasso tool: "), button("BtPolygonLasso", "Polygon lasso", 130),
    button("BtMagneticLasso", "Magnetic lasso", 130),
    text("Polygon lasso: Suitable for objects with smooth contours."),
    text("Magnetic lasso: Automatically adjusts to contours."),
    step("2.png", "Click on the photo to select a starting point and draw along the area you would like to crop."),
    step("3.png", "Finish your selection by double-clicking and click on &quot;Apply&quot; to create an object "
                  "from your selection."),
    text("Tip: Use the left mouse key to fix your selection. You can delete the last drawn selection with the "
         "&quot;Del&quot; key.")])
T["TUTOR_BRIGHTEN_AREAS"] = dialog("Brighten areas", [
    step("1.png", "Choose the appropriate tool size:" + NBSP), brush_row(),
    step("2.png", "Now draw along the areas in the image that you would like to brighten."),
    step("3.png", "Change settings:"),
    slider("TbBrightness", 80, -255, 255, 0, "Brightness:"), slider("TbContrast", 80, -128, 127, 0, "Contrast:"),
    slider("TbGamma", 80, 25, 250, 150, "Gamma:")])
T["TUTOR_REMOVE_SCRATCHES"] = dialog("Remove scratches and stains", [
    step("1.png", "Choose the appropriate tool size:" + NBSP), brush_row(),
    step("2.png", "Now draw along the areas in the image where you would like to remove scratches and stains."),
    image("RemoveScratches.png"), step("3.png", "Change settings:"),
    slider("TbRadius", 100, 1, 63, 10, "Radius:"), slider("TbThreshold", 100, 1, 63, 2, "Threshold:")])
T["TUTOR_EDIT_TITLE"] = dialog("Create picture title", [
    step("1.png", "Click into the image to enter text."), image("Title.png"),
    step("2.png", "Design the text area (select with the mouse or Shift + cursor keys) any way you like:"),
    fixed_panel([
        at("ComboBox", 30, 0, 160, 23, name="CbFont"), at("ComboBox", 200, 0, 40, 23, name="CbSize"),
        at("TextBlock", 50, 30, 200, 30, caption="Bold:"), at("Button", 150, 30, name="BtBold"),
        at("TextBlock", 50, 60, 200, 30, caption="Italic:"), at("Button", 150, 60, name="BtItalic"),
        at("TextBlock", 50, 90, 200, 30, caption="Underlined:"), at("Button", 150, 90, name="BtUnderline"),
        at("TextBlock", 50, 120, 200, 30, caption="Font color:")], name="PnProps", h=145),
    step("3.png", "Boost the effect your text will have with shadows and 3D:"),
    fixed_panel([at("CheckBox", 50, 10, 80, 20, name="ChShadow", caption="Shadows")], name="PnShadow", h=40),
    fixed_panel([at("CheckBox", 50, 10, 80, 20, name="Ch3D", caption="3D")], name="Pn3D", h=40),
    text("Stop entering text by pressing &quot;Ctrl + Enter&quot;.")])
T["TUTOR_CLONE"] = dialog("Clone", [
    step("1.png", "Hold the Shift key and press the left mouse button to select a point from which cloning "
                  "should start."),
    step("2.png", "Now draw a copy of the selected source on any area."), step("3.png", "Select tool size:"),
    brush_row()])
T["TUTOR_WARP"] = dialog("Artistic Distortion", [
    step("1.png", "Select a distortion type."),
    step("2.png", "You can use &quot;Brush size&quot; and &quot;Strength&quot; to change the radius and angle of "
                  "your brush."),
    step("3.png", "Hold the left mouse key and drag the brush across the area you would like to change."),
    image("Warp.png")])
T["TUTOR_PENVARA"] = dialog("Transform into painting", [
    step("1.png", "Select a desired effect:"),
    lambda i: comp("ComboBox", i, name="CbPreset", PrefWidth=200, PrefHeight=23), image("Painting.png"),
    step("2.png", "You can make further fine-tuning settings here:"), text("Screen surface structure"),
    slider("TbRelief", 100, 0, 255, 0), text("Brush stroke density"), slider("TbDensity", 100, 1, 40, 40),
    text("Brush size"), slider("TbMinSize", 100, 1, 100, 1, "min:"), slider("TbMaxSize", 100, 1, 100, 1, "max:"),
    text("Brush stroke direction"), slider("TbMinDir", 100, 0, 359, 1, "min:"),
    slider("TbMaxDir", 100, 0, 359, 1, "max:"), text("Color variation"),
    slider("TbColVarColor", 100, 0, 255, 0, "Hue:"), slider("TbColVarSaturation", 100, 0, 255, 0, "Saturation:"),
    slider("TbColVarBrightness", 100, 0, 255, 0, "Brightness:")])
T["TUTOR_ROTATION_BLUR"] = dialog("Rotation effect", [
    text("You can further fine-tune the intensity here:"), slider("TbRotAmount", 80, 1, 100, 10, "Amount:")])
T["TUTOR_EMBOSS"] = dialog("Emboss", [
    text("Light source"), slider("TbDirection", 130, 0, 1023, 0, "Position:", 110),
    slider("TbInclination", 130, 0, 90, 0, "Angle of incidence:", 120),
    slider("TbEnvLight", 130, 1, 100, 50, "Light intensity:", 110), slider("TbGlanz", 130, 0, 300, 100, "Gloss:", 110),
    text("Properties"), slider("TbDepth", 130, 1, 100, 75, "Depth:", 110),
    slider("TbSmooth", 130, 0, 100, 100, "Smoothing:", 110), slider("TbMetal", 130, 0, 255, 0, "Reflection:", 110)])
T["TUTOR_ROTATE_PICTURE"] = dialog("Rotate image", [
    text("Change settings"), button("BtRotate90Left", "Rotate left 90°"),
    button("BtRotate90Right", "Rotate right 90°"), button("BtRotate180", "Rotate 180°"),
    button("BtRotateFree", "Rotate freely")])
T["TUTOR_MIRROR_PICTURE"] = dialog("Mirror image", [
    text("Select an option:"), button("BtMirrorHorz", "Mirror horizontally", 110),
    button("BtMirrorVert", "Mirror vertically", 110)])
T["TUTOR_CROP_PICTURE"] = dialog("Crop image", [
    step("1.png", "Drag out a section by holding the left mouse key."),
    step("2.png", "Confirm selection with &quot;Apply&quot;.")])


def size_row(a, b, last, first_label="Width:", second_label="x height", scale=False):
    if scale:
        return fixed_panel([
            at("TextBlock", 10, 2, 40, 20, caption=first_label), numedit(a, 60),
            at("TextBlock", 110, 2, 60, 20, caption=second_label), numedit(b, 170),
            at("TextBlock", 220, 2, 40, 20, caption=last)])
    return fixed_panel([
        at("TextBlock", 20, 2, 50, 20, caption=first_label), numedit(a, 70),
        at("TextBlock", 120, 2, 50, 20, caption=second_label), numedit(b, 180),
        at("TextBlock", 230, 2, 40, 20, caption=last)])


T["TUTOR_SCALE_PICTURE"] = dialog("Scale image", [
    text("dummy", name="TbOriginalSize"), text("Set new image size:"),
    size_row("NeWidthPixel", "NeHeightPixel", "Pixels", scale=True),
    size_row("NeWidthPercent", "NeHeightPercent", "%", scale=True),
    fixed_panel([at("CheckBox", 10, 0, 160, 23, name="ChKeepRatio", caption="Keep aspect ratio")])])
T["TUTOR_PAGE_SIZE"] = dialog("Change page size", [
    text("dummy", name="TbOriginalSize"), text("Positioning: "),
    lambda i: comp("ComboBox", i, name="CbPlacement", PrefWidth=100, PrefHeight=23), text("User defined:"),
    size_row("NeWidthPixel", "NeHeightPixel", "Pixels", second_label="Height:"),
    text("Choose a standard format:"),
    lambda i: comp("ComboBox", i, name="CbFormats", PrefWidth=100, PrefHeight=23),
    lambda i: comp("CheckBox", i, name="ChCutBorders", caption="Crop overlapping borders", PrefWidth=100,
                   PrefHeight=23)])

assert len(T) == 23, len(T)
os.makedirs(OUT, exist_ok=True)
for name, body in T.items():
    with open(os.path.join(OUT, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(body)
