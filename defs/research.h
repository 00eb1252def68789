// Research nodes, upgrades and projects.
// Data rule for the definition files: PROGRESS nodes of TYPE 1 come first; node 0's
// `enabled` marks where the others start, and only the leading ones are kept per planet.
#pragma once
#include <cstdint>

#include "defs/units.h"

enum { MAX_RESEARCH_NODES = 300, MAX_UPGRADE_DEFS = 100, MAX_PROJECT_DEFS = 100 };

// Node kinds written by the builders (PROGRESS TYPE values give the others).
enum { NODE_BUILDING = 1, NODE_UNIT = 2, NODE_PROJECT = 3, NODE_UPGRADE = 6 };

#pragma pack(push, 1)
struct ResearchNode {
    uint16_t prerequisites[16];   // node indices, 0 = none
    uint8_t  kind;
    uint16_t enabled;             // object made available, in the table of its kind
    char     label[64];
    int32_t  extra;
};
static_assert(sizeof(ResearchNode) == 103);

struct UpgradeDef {
    int32_t node;
    int32_t targetKind;           // 1 = unit types, otherwise weapons
    int32_t targets[16];
    int32_t energy;               // the changes are percentages
    double  stepSpeed;
    int32_t rangeMin;
    int32_t rangeMax;
    int32_t missing;
    int32_t spare;
    int32_t power;
};
static_assert(sizeof(UpgradeDef) == 104);

struct ProjectDef {
    int32_t node;
    int32_t nameText;
    int32_t icon;
    int32_t buildingClass;        // class whose laboratory runs the project
    DefCost cost[7];
    double  buildTime;
    char    infoText[64];
    char    infoVideo[64];
};
static_assert(sizeof(ProjectDef) == 208);
#pragma pack(pop)

extern ResearchNode gResearchNodes[MAX_RESEARCH_NODES];
extern UpgradeDef   gUpgradeDefs[MAX_UPGRADE_DEFS];
extern ProjectDef   gProjectDefs[MAX_PROJECT_DEFS];
extern int32_t      gResearchNodeCount;   // PROGRESS sections linked + 1
extern int32_t      gUpgradeDefCount;     // UPGRADE sections linked + 1
extern int32_t      gProjectDefCount;     // PROJECT sections linked + 1

// Stores kind and enabled of a node; ignored for node 0 and nodes out of range.
void ResearchNodeMark(int32_t node, int32_t kind, int32_t enabled);
void DefineResearchNode(int32_t node, int32_t kind, const int32_t prerequisites[16]);
void DefineUpgrade(int32_t node, int32_t targetKind, const int32_t targets[16], int32_t rangeMin,
                   int32_t rangeMax, int32_t power, int32_t missing, int32_t stepSpeed,
                   int32_t turnSpeed, int32_t energy, int32_t sight, int32_t index);
void DefineProject(int32_t nameText, int32_t node, int32_t icon, int32_t buildingClass,
                   double buildTime, const char* infoText, const char* infoVideo,
                   const int32_t kinds[4], const int32_t amounts[4], int32_t index);
