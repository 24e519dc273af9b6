#pragma once
// The example host's tune pages: each binds one part of the simulated instrument.
#include <ionwright/tune/TunePage.h>

#include <string>

class CSourcePage : public CTunePage {
    DECLARE_DYNCREATE(CSourcePage)
public:
    CSourcePage();
    void Initialise() override;
};

class CGasPage : public CTunePage {
    DECLARE_DYNCREATE(CGasPage)
public:
    CGasPage();
    void Initialise() override;
};

class CDetectorPage : public CTunePage {
    DECLARE_DYNCREATE(CDetectorPage)
public:
    CDetectorPage();
    void Initialise() override;
    // The board-status file the page colours its bit registers from.
    static std::string s_boardStatusFile;
};

class CVacuumPage : public CTunePage {
    DECLARE_DYNCREATE(CVacuumPage)
public:
    CVacuumPage();
    void Initialise() override;
};
