// Research nodes, upgrades and projects.
#include <cstring>

#include "defs/defs_local.h"

// Fills the tables of research nodes, upgrades and projects from values handed in by the caller.
// An upgrade or project is stored under its own index and then, through ResearchNodeMark, writes
// that index into the node it names, so record and node refer to each other. The builders refuse
// index 0, because a 0 in these links means none.
ResearchNode gResearchNodes[MAX_RESEARCH_NODES];
UpgradeDef   gUpgradeDefs[MAX_UPGRADE_DEFS];
ProjectDef   gProjectDefs[MAX_PROJECT_DEFS];
int32_t      gResearchNodeCount;
int32_t      gUpgradeDefCount;
int32_t      gProjectDefCount;

void ResearchNodeMark(int32_t node, int32_t kind, int32_t enabled) {
    if (node < 1 || node >= MAX_RESEARCH_NODES) return;
    // A negative kind leaves the stored kind alone and changes only the enabled object.
    if (kind >= 0) gResearchNodes[node].kind = uint8_t(kind);
    gResearchNodes[node].enabled = uint16_t(enabled);
}

void DefineResearchNode(int32_t node, int32_t kind, const int32_t prerequisites[16]) {
    if (node < 1 || node >= MAX_RESEARCH_NODES) return;
    ResearchNode* r = &gResearchNodes[node];
    for (int k = 0; k < 16; k++) {
        int32_t p = prerequisites[k];
        // Links that are negative or past the table become 0, so a stored prerequisite can be used
        // as an index without a further range check.
        r->prerequisites[k] = uint16_t(p > 0 && p < MAX_RESEARCH_NODES ? p : 0);
    }
    r->kind = uint8_t(kind);
    // Only the first node defined with a kind other than 1 is recorded: if nodes 1 to 40 have kind
    // 1 and node 41 has kind 2, the marker becomes 41 and later nodes leave it alone. The result
    // therefore depends on the order of the calls.
    if (kind != 1 && gResearchNodes[0].enabled == 0) gResearchNodes[0].enabled = uint16_t(node);
}

void DefineUpgrade(int32_t node, int32_t targetKind, const int32_t targets[16], int32_t rangeMin,
                   int32_t rangeMax, int32_t power, int32_t missing, int32_t stepSpeed,
                   int32_t turnSpeed, int32_t energy, int32_t sight, int32_t index) {
    if (index < 1 || index >= MAX_UPGRADE_DEFS) return;
    UpgradeDef* u = &gUpgradeDefs[index];
    u->node = node;
    u->targetKind = targetKind;
    for (int k = 0; k < 16; k++) u->targets[k] = targets[k];
    u->energy = energy;
    u->stepSpeed = double(stepSpeed);
    u->rangeMin = rangeMin;
    u->rangeMax = rangeMax;
    u->missing = missing;
    u->spare = 0;
    u->power = power;
    (void)turnSpeed;
    (void)sight;
    ResearchNodeMark(node, NODE_UPGRADE, index);
}

void DefineProject(int32_t nameText, int32_t node, int32_t icon, int32_t buildingClass,
                   double buildTime, const char* infoText, const char* infoVideo,
                   const int32_t kinds[4], const int32_t amounts[4], int32_t index) {
    if (index < 1 || index >= MAX_PROJECT_DEFS) return;
    ProjectDef* p = &gProjectDefs[index];
    p->node = node;
    p->nameText = nameText;
    p->icon = icon;
    p->buildingClass = buildingClass;
    for (int k = 0; k < 4; k++) {
        p->cost[k].kind = kinds[k];
        p->cost[k].amount = amounts[k];
    }
    p->buildTime = buildTime;
    DefsCopyName(p->infoText, sizeof p->infoText, infoText);
    DefsCopyName(p->infoVideo, sizeof p->infoVideo, infoVideo);
    ResearchNodeMark(node, NODE_PROJECT, index);
}
