/* The filter plug-in interface of PictoMender: what a filter module exports and the record and
 * services the host hands it. The calling protocol is the published filter protocol (selectors
 * parameters, prepare, start, continue, finish; rectangles exchanged through the record), laid
 * out naturally for 64-bit Linux: pointers and the entry's data word are pointer-sized.
 *
 * A module is an ELF shared object (file ending ".8bf") that exports its entry point with C
 * linkage and describes its filters in a section ".pipl" (see PMPiplSection.h); the host reads
 * that section without loading the module and loads the module only to run a filter. */
#ifndef PM_FILTER_PLUGIN_H
#define PM_FILTER_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int16_t OSErr;
typedef unsigned char Boolean;
typedef int32_t Fixed; /* 16.16 fixed point */

enum {
    noErr = 0,
    userCanceledErr = -128,
    memFullErr = -108,
    filterBadParameters = -30100
};

enum {
    filterSelectorAbout = 0,
    filterSelectorParameters = 1,
    filterSelectorPrepare = 2,
    filterSelectorStart = 3,
    filterSelectorContinue = 4,
    filterSelectorFinish = 5
};

enum { plugInModeRGBColor = 3 };

/* Filter cases: 1 whole image without selection, 2 image with selection, 3 floating selection. */
enum {
    filterCaseFlatImageNoSelection = 1,
    filterCaseFlatImageWithSelection = 2,
    filterCaseFloatingSelection = 3
};

/* Rectangles and points are 16-bit, as the protocol has them. */
typedef struct PMRect {
    int16_t top, left, bottom, right;
} PMRect;

typedef struct PMPoint {
    int16_t v, h;
} PMPoint;

typedef struct PMRGBColor {
    uint16_t red, green, blue;
} PMRGBColor;

typedef struct PMBuffer* BufferID;  /* opaque; only the host's blocks are accepted */
typedef struct PMHandle* Handle;    /* opaque; only the host's blocks are accepted */

typedef Boolean (*TestAbortProc)(void);
typedef void (*ProgressProc)(int32_t done, int32_t total);
typedef void (*HostProc)(int16_t selector, intptr_t* data);
typedef void (*ProcessEventProc)(void* event);
typedef OSErr (*AdvanceStateProc)(void);
typedef OSErr (*GenericProc)(void);

typedef struct BufferProcs {
    int16_t bufferProcsVersion; /* 2 */
    int16_t numBufferProcs;     /* 5 */
    OSErr (*allocateProc)(int32_t size, BufferID* bufferID);
    void* (*lockProc)(BufferID bufferID, Boolean moveHigh);
    void (*unlockProc)(BufferID bufferID);
    void (*freeProc)(BufferID bufferID);
    int32_t (*spaceProc)(void);
} BufferProcs;

typedef struct HandleProcs {
    int16_t handleProcsVersion; /* 1 */
    int16_t numHandleProcs;     /* 8 */
    Handle (*newProc)(int32_t size);
    void (*disposeProc)(Handle h);
    int32_t (*getSizeProc)(Handle h);
    OSErr (*setSizeProc)(Handle h, int32_t newSize);
    void* (*lockProc)(Handle h, Boolean moveHigh);
    void (*unlockProc)(Handle h);
    void (*recoverSpaceProc)(int32_t size);
    void (*disposeRegularHandleProc)(Handle h);
} HandleProcs;

typedef struct ImageServicesProcs {
    int16_t imageServicesProcsVersion; /* 1 */
    int16_t numImageServicesProcs;     /* 4 */
    GenericProc interpolate1DProc, interpolate2DProc, interpolate1DMultiProc, interpolate2DMultiProc;
} ImageServicesProcs;

typedef struct PropertyProcs {
    int16_t propertyProcsVersion; /* 1 */
    int16_t numPropertyProcs;     /* 2 */
    OSErr (*getPropertyProc)(uint32_t signature, uint32_t key, int32_t index, intptr_t* simpleProperty,
                             Handle* complexProperty);
    OSErr (*setPropertyProc)(uint32_t signature, uint32_t key, int32_t index, intptr_t simpleProperty,
                             Handle complexProperty);
} PropertyProcs;

typedef struct ChannelPortProcs {
    int16_t channelPortProcsVersion; /* 1 */
    int16_t numChannelPortProcs;     /* 3 */
    GenericProc readPixelsProc, writeBasePixelsProc, readPortForWritePortProc;
} ChannelPortProcs;

typedef struct PSPixelMask {
    struct PSPixelMask* next;
    void* maskData;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t maskDescription; /* 4: inverted */
} PSPixelMask;

typedef struct PSPixelMap {
    int32_t version;
    PMRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
    PSPixelMask* masks; /* version 1 and above */
    int32_t maskPhaseRow;
    int32_t maskPhaseCol;
} PSPixelMap;

/* platformContext: the host's drawing surface, as handed to the plug-in's dialog. */
typedef OSErr (*DisplayPixelsProc)(const PSPixelMap* source, const PMRect* srcRect, int32_t dstRow, int32_t dstCol,
                                   void* platformContext);

enum { plugIncolorServicesChooseColor = 0, plugIncolorServicesRGBSpace = 0 };

typedef struct ColorServicesInfo {
    int32_t infoSize;
    int16_t selector;
    int16_t sourceSpace;
    int16_t resultSpace;
    Boolean resultGamutInfoValid;
    Boolean resultInGamut;
    void* reservedSourceSpaceInfo;
    void* reservedResultSpaceInfo;
    int16_t colorComponents[4];
    void* reserved;
    void* selectorParameter; /* the picker's prompt for choose-colour */
} ColorServicesInfo;

typedef OSErr (*ColorServicesProc)(ColorServicesInfo* info);

/* What the host hands the plug-in's dialogs: its main window. */
typedef struct PlatformData {
    intptr_t hwnd;
} PlatformData;

typedef struct FilterRecord {
    int32_t serialNumber;
    TestAbortProc abortProc;
    ProgressProc progressProc;
    Handle parameters;
    PMPoint imageSize;
    int16_t planes;
    PMRect filterRect;
    PMRGBColor background;
    PMRGBColor foreground;
    int32_t maxSpace;
    int32_t bufferSpace;
    PMRect inRect;
    int16_t inLoPlane, inHiPlane;
    PMRect outRect;
    int16_t outLoPlane, outHiPlane;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    Boolean isFloating;
    Boolean haveMask;
    Boolean autoMask;
    PMRect maskRect;
    void* maskData;
    int32_t maskRowBytes;
    uint8_t backColor[4];
    uint8_t foreColor[4];
    uint32_t hostSig;
    HostProc hostProc;
    int16_t imageMode;
    Fixed imageHRes;
    Fixed imageVRes;
    PMPoint floatCoord;
    PMPoint wholeSize;
    void* platformData;
    BufferProcs* bufferProcs;
    void* resourceProcs;
    ProcessEventProc processEvent;
    DisplayPixelsProc displayPixels;
    HandleProcs* handleProcs;
    Boolean supportsDummyChannels;
    Boolean supportsAlternateLayouts;
    int16_t wantLayout;
    int16_t filterCase;
    int16_t dummyPlaneValue;
    AdvanceStateProc advanceState;
    Boolean supportsAbsolute;
    Boolean wantsAbsolute;
    GenericProc getPropertyObsolete;
    Boolean cannotUndo;
    Boolean supportsPadding;
    int16_t inputPadding;
    int16_t outputPadding;
    int16_t maskPadding;
    char samplingSupport;
    char reservedByte;
    Fixed inputRate;
    Fixed maskRate;
    ColorServicesProc colorServices;
    int16_t inLayerPlanes;
    int16_t outLayerPlanes;
    int32_t inColumnBytes;
    int32_t inPlaneBytes;
    int32_t outColumnBytes;
    int32_t outPlaneBytes;
    ImageServicesProcs* imageServicesProcs;
    PropertyProcs* propertyProcs;
    int16_t inTileHeight, inTileWidth;
    PMPoint inTileOrigin;
    int16_t absTileHeight, absTileWidth;
    PMPoint absTileOrigin;
    int16_t outTileHeight, outTileWidth;
    PMPoint outTileOrigin;
    int16_t maskTileHeight, maskTileWidth;
    PMPoint maskTileOrigin;
    ChannelPortProcs* channelPortProcs;
    unsigned char* errorString; /* length-prefixed text */
} FilterRecord;

/* The entry point: data is the plug-in's own word, kept by the host between calls. */
typedef void (*FilterEntryProc)(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result);

#ifdef __cplusplus
}
#endif

#endif
