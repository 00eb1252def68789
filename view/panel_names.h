// The side panel's pictures: "panel\" + name, loaded into the slot beside it. Read by the
// panel and written by the demo data builder, so the two always agree.
#pragma once
#include <cstdint>

// Ties picture file names to slot numbers in one constant table compiled into whatever includes
// it. Panel drawing code names pictures by bare slot number, so the numbers are a contract: a
// building row picks 48 or 49 from a flag bit, and the group editor picks 31 or 32 for one list
// and 35 or 36 for the other. Giving a name another slot therefore changes what those calls show,
// although nothing fails to compile.
struct PanelImageRecord {
    // Holds the bare name, without the folder. The longest ones in the table, such as
    // PLUS_MIN.GFX, take 12 characters and a closing zero, 13 of the 16 bytes. At most 15
    // characters fit, because C++ rejects a string literal whose closing zero has no room in the
    // array.
    char    name[16];
    // Runs from 0 to 312 in the table below, with gaps such as 95 to 149 and 183 to 199. An array
    // indexed by slot needs at least 313 places and has to cope with numbers that no row fills.
    int32_t slot;
};
// The 16 name bytes put the slot at offset 16, already aligned for a 4-byte integer, so no padding
// is added and the sum is 20. A new field or a longer name stops the build here instead of quietly
// changing the record's layout.
static_assert(sizeof(PanelImageRecord) == 20);

// Rows are not sorted by slot: PLUS_MIN.GFX comes fourth and has slot 1, so a row's position can't
// stand in for its number. One file may fill two slots, as POJ_E_O0.GFX does with 33 and 37 and
// IOP_RAK3.GFX with 215 and 216. The closing row repeats slot 0, which belongs to GORA.GFX, so a
// zero slot alone doesn't mark the end.
inline constexpr PanelImageRecord kPanelImageNames[] = {
    {"GORA.GFX", 0},      {"PLUS.GFX", 2},      {"MINUS.GFX", 3},     {"PLUS_MIN.GFX", 1},
    {"KARTA_PL.GFX", 4},  {"KARTA_PO.GFX", 5},  {"KARTA_BU.GFX", 6},  {"PLAN_JED.GFX", 7},
    {"PLAN_WSZ.GFX", 8},  {"POJ_ODD.GFX", 9},   {"POJ_EDIT.GFX", 10}, {"BUD_JED.GFX", 11},
    {"BUD_WSZ.GFX", 12},  {"BUD_BUD.GFX", 13},  {"POLE_B1.GFX", 14},  {"POLE_B2.GFX", 15},
    {"POLE_B2P.GFX", 16}, {"POLE_P.GFX", 17},   {"POLE_W.GFX", 18},   {"LE_F.GFX", 20},
    {"LE_N.GFX", 21},     {"LE_O.GFX", 19},     {"RI_F.GFX", 23},     {"RI_N.GFX", 24},
    {"RI_O.GFX", 22},     {"BUD_OUT0.GFX", 39}, {"BUD_OUT1.GFX", 40}, {"POJ_OUT0.GFX", 41},
    {"POJ_OUT1.GFX", 42}, {"LUDZ_M.GFX", 43},   {"LUDZ_P.GFX", 44},   {"LUDZ_PM.GFX", 45},
    {"SELL_OFF.GFX", 46}, {"SELL_ON.GFX", 47},  {"OFF.GFX", 48},      {"ON.GFX", 49},
    {"REP_OFF.GFX", 50},  {"REP_ON.GFX", 51},   {"TABL_DOL.GFX", 52}, {"TABL_GOR.GFX", 53},
    {"TABL_SRO.GFX", 54}, {"KON_DOL.GFX", 55},  {"KON_GOR.GFX", 56},  {"KON_SR.GFX", 57},
    {"KON.GFX", 58},      {"LISTWA.GFX", 66},   {"LISTWA_1.GFX", 67}, {"LISTWA_2.GFX", 68},
    {"M_DO_F.GFX", 29},   {"M_DO_N.GFX", 30},   {"M_DO_O.GFX", 28},   {"M_UP_F.GFX", 26},
    {"M_UP_N.GFX", 27},   {"M_UP_O.GFX", 25},   {"POJ_INFO.GFX", 59}, {"POJ_L_ON.GFX", 32},
    {"POJ_L_OF.GFX", 31}, {"POJ_E_O0.GFX", 33}, {"POJ_E_O1.GFX", 34}, {"POJ_R_ON.GFX", 36},
    {"POJ_R_OF.GFX", 35}, {"POJ_E_O0.GFX", 37}, {"POJ_E_O1.GFX", 38}, {"ODDZ_D_F.GFX", 60},
    {"ODDZ_D_N.GFX", 61}, {"ODDZ_L_F.GFX", 62}, {"ODDZ_L_N.GFX", 63}, {"P_LECZ_F.GFX", 69},
    {"P_LECZ_N.GFX", 70}, {"P_NAPR_F.GFX", 71}, {"P_NAPR_N.GFX", 72}, {"P_ROZ2_F.GFX", 87},
    {"P_ROZ2_N.GFX", 88}, {"P_ROZ_F.GFX", 91},  {"P_ROZ_N.GFX", 92},  {"P_STA2_F.GFX", 73},
    {"P_STA2_N.GFX", 74}, {"P_STA_F.GFX", 75},  {"P_STA_N.GFX", 76},  {"P_WYJ2_F.GFX", 77},
    {"P_WYJ2_N.GFX", 78}, {"P_WYJ_F.GFX", 79},  {"P_WYJ_N.GFX", 80},  {"P_WYS2_F.GFX", 81},
    {"P_WYS2_N.GFX", 82}, {"P_WYS_F.GFX", 83},  {"P_WYS_N.GFX", 84},  {"P_ZAL2_F.GFX", 85},
    {"P_ZAL2_N.GFX", 86}, {"P_ZAL_F.GFX", 89},  {"P_ZAL_N.GFX", 90},  {"MP_OFF.GFX", 64},
    {"MP_ON.GFX", 65},
    // building pictures
    {"IOB_AKCE.GFX", 150}, {"IOB_BIUR.GFX", 151}, {"IOB_BUN1.GFX", 152}, {"IOB_BUN2.GFX", 153},
    {"IOB_DZIA.GFX", 154}, {"IOB_ELEK.GFX", 155}, {"IOB_FAB1.GFX", 156}, {"IOB_FAB2.GFX", 157},
    {"IOB_FAB3.GFX", 158}, {"IOB_KOP1.GFX", 159}, {"IOB_KOP2.GFX", 160}, {"IOB_KOS1.GFX", 161},
    {"IOB_KOS2.GFX", 162}, {"IOB_LABO.GFX", 165}, {"IOB_LOTH.GFX", 163}, {"IOB_LOTS.GFX", 164},
    {"IOB_MAGA.GFX", 166}, {"IOB_MATK.GFX", 167}, {"IOB_OBSE.GFX", 168}, {"IOB_OSIE.GFX", 169},
    {"IOB_PORT.GFX", 170}, {"IOB_PRZE.GFX", 171}, {"IOB_AKAD.GFX", 172}, {"IOB_STAT.GFX", 173},
    {"IOB_BAZA.GFX", 174}, {"IOB_CH1.GFX", 175},  {"IOB_CH2.GFX", 176},  {"IOB_CH3.GFX", 177},
    {"IOB_CH4.GFX", 178},  {"IOB_CH5.GFX", 179},  {"IOB_CH6.GFX", 180},  {"IOB_CH7.GFX", 181},
    {"IOB_CH8.GFX", 182},
    // unit pictures
    {"IOP_TYP.GFX", 200},  {"IOP_BOM1.GFX", 201}, {"IOP_BOM2.GFX", 202}, {"IOP_CZO1.GFX", 203},
    {"IOP_CZO2.GFX", 204}, {"IOP_CZO3.GFX", 205}, {"IOP_HEL1.GFX", 206}, {"IOP_HEL2.GFX", 207},
    {"IOP_HEL3.GFX", 208}, {"IOP_JEE1.GFX", 209}, {"IOP_JEE2.GFX", 210}, {"IOP_MYS1.GFX", 211},
    {"IOP_MYS2.GFX", 212}, {"IOP_RAK1.GFX", 213}, {"IOP_RAK2.GFX", 214}, {"IOP_RAK3.GFX", 215},
    {"IOP_RAK3.GFX", 216}, {"IOP_TRAN.GFX", 217}, {"IOP_WAL1.GFX", 218}, {"IOP_WAL2.GFX", 219},
    {"IOP_STAT.GFX", 221}, {"IOP_MATK.GFX", 220}, {"IOP_KOM.GFX", 222},
    // building list icons
    {"ILB_BIUR.GFX", 225}, {"ILB_BUN1.GFX", 226}, {"ILB_ELEK.GFX", 227}, {"ILB_FAB1.GFX", 228},
    {"ILB_FAB2.GFX", 229}, {"ILB_FAB3.GFX", 230}, {"ILB_KOP1.GFX", 231}, {"ILB_KOP2.GFX", 232},
    {"ILB_KOS1.GFX", 233}, {"ILB_KOS2.GFX", 234}, {"ILB_LOT1.GFX", 235}, {"ILB_LOT2.GFX", 236},
    {"ILB_MAG.GFX", 237},  {"ILB_MAT.GFX", 238},  {"ILB_OSIE.GFX", 239}, {"ILB_PORT.GFX", 240},
    {"ILB_PRZE.GFX", 241}, {"ILB_SZKO.GFX", 242}, {"ILB_STAT.GFX", 243}, {"ILB_WIE1.GFX", 244},
    {"ILB_DZIA.GFX", 245}, {"ILB_BAZA.GFX", 246}, {"ILB_CH1.GFX", 247},  {"ILB_CH2.GFX", 248},
    {"ILB_CH3.GFX", 249},  {"ILB_CH4.GFX", 250},  {"ILB_CH5.GFX", 251},  {"ILB_CH6.GFX", 252},
    {"ILB_CH7.GFX", 253},  {"ILB_CH8.GFX", 254},
    // unit list icons
    {"ILP_TYP.GFX", 275},  {"ILP_BOM1.GFX", 276}, {"ILP_BOM2.GFX", 277}, {"ILP_CZO1.GFX", 278},
    {"ILP_CZO2.GFX", 279}, {"ILP_DZIA.GFX", 280}, {"ILP_HEL1.GFX", 281}, {"ILP_HEL2.GFX", 282},
    {"ILP_JEP1.GFX", 283}, {"ILP_JEP2.GFX", 284}, {"ILP_MYS1.GFX", 285}, {"ILP_MYS2.GFX", 286},
    {"ILP_RAK1.GFX", 287}, {"ILP_RAK2.GFX", 288}, {"ILP_RAK3.GFX", 289}, {"ILP_WAL1.GFX", 290},
    {"ILP_WAL2.GFX", 291}, {"ILP_MATK.GFX", 292}, {"ILP_STAT.GFX", 293}, {"ILP_KOM.GFX", 294},
    // planet pictures
    {"I_P1.GFX", 303},     {"I_P2.GFX", 304},     {"I_P2_K1.GFX", 305},  {"I_P2_K2.GFX", 306},
    {"I_P3.GFX", 307},     {"I_P4.GFX", 308},     {"I_P5.GFX", 309},     {"I_P5_K1.GFX", 310},
    {"I_P5_K2.GFX", 311},  {"I_P6.GFX", 312},
    {"MENU_ON.GFX", 94},   {"MENU_OFF.GFX", 93},
    {"", 0},
};
