// What the tests' recording stand-ins of the outside libraries record, shared by the libraries and
// the tests that load them.
#pragma once
#include "outside/nfchost/NFCHostInterface.h"

#include <string>
#include <vector>

struct NFCHostRecord {
    std::string log;
    int instantiateAnswer = 0;
    bool attachAnswer = true;
    int initialiseAnswer = 0;
    std::vector<NFCItemState> given;   // what setItemStates handed over
    const NFCItemState* const* givenAt = nullptr;   // where, for reading them later as a host may
    int givenCount = 0;
    std::vector<NFCItemState> stored;  // what readItemStates answers
    int newItems[4] = {0, 0, 0, 0};    // by kind 1..3
    NFCStartRecord start{};
    std::string startTexts[6];         // feed, bitmaps, host ini, news ini, install date, product
    INFCHostListener* listener = nullptr;
};

// Exports of the recording news-feed host.
using RecordingNFCHostRecordFn = NFCHostRecord* (*)();
constexpr const char* kRecordingNFCHostRecordName = "RecordingNFCHostRecord";
// Exports of the recording bridge.
using RecordingBridgeLogFn = const char* (*)();
using RecordingBridgeResetFn = void (*)(bool answerAttach);
