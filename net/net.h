// Network game: the lockstep protocol's sends and reads, the player drop and vote, and the
// transport's calls over the session (net/net_session.h).
#pragma once
#include <cstdint>

#include "world/orders.h"

struct LobbyGameRecord;               // world/session.h

enum {
    NET_SEND_BUFFER = 1016,
    NET_ORDER_SIZE  = 68,
    NET_SIDES       = 8,
    NET_LINE_CHARS  = 120,    // a notice line: the view's message-log line
    NET_CHAT_CHARS  = 400,    // a chat line: the name, the text of up to 255 bytes, text 171
    NET_DELAY_MAX   = 600,    // game seconds: the largest order delay a host may set
    NET_DELAY_SCALE_MAX = 100,
};

enum {                        // gChatMode
    CHAT_ALL = 0, CHAT_ALLIES = 1, CHAT_CHOSEN = 2, CHAT_NOBODY = 3,
};

// gNetDelay and gLastProposalTime, the order timing, are world/orders.h's.
extern double   gCommonTime;
extern double   gNetDelayAdaptTime;
extern int32_t  gNetSessionFlags;     // 0x80 a drop vote runs, 0x40 the synchronised pause
// The vote answers by (player voted about, voter): 0 none (the initiator's own), 2 agreement
// sent, 3 disagreement sent, 4 agreement received, 6 answer awaited.
extern uint8_t  gNetVoteAnswers[NET_SIDES][NET_SIDES];
extern int32_t  gNetKeepAliveCount;   // the leader's keep-alives sent and received
extern int32_t  gNetSeeAllChat;       // the console's switch: chat lines meant for others too
// The local player's chat recipients (bit per side) and how they were chosen (CHAT_*).
extern uint8_t  gChatRecipientMask;
extern uint8_t  gChatMode;
extern int32_t  gNetLocalId;
extern int32_t  gNetActiveCount;
extern int32_t  gNetSendFill;
extern uint8_t  gNetSendBuffer[NET_SEND_BUFFER];
extern int32_t  gNetPlayerCount;      // the session's two player counts
extern int32_t  gNetPlayerCountStart;
extern double   gNetResumeTime;
extern double   gNetPendingPause;
extern double   gNetAnnouncedTime[NET_SIDES];   // 10.0 at set-up
extern double   gNetAnnouncedAux[NET_SIDES];    // -1.0 at set-up
extern int32_t  gNetBadMessages;      // datagrams dropped as malformed
extern int32_t  gNetHostId;           // the session host's network id (sub-codes 2, 11, 12)
// Keep-alives that named the local player (the peers wait for it): all of them, and in a row.
extern int32_t  gNetLateNotices;
extern int32_t  gNetLateStreak;
extern int32_t  gNetResyncCalls;      // kept in the session block
extern int32_t  gNetResyncPause;
extern double   gNetVoteTime;         // the drop vote's clock, -1.0 when no vote runs

void    NetReset();
// Net's drain of the orders proposed here: each into the incoming list and out to the peers.
int     OrderProposalsFlush();
// Starts a network game on the lobby's record: the simulation's set-up, then the transport's
// first sync. 0 or more on success; negative when the transport failed (the session is closed
// and the failure shown).
int     NetGameStart(const LobbyGameRecord* lobby);
// The seed of a network game in place 0 of the lobby's final table (the 57-byte place record):
// the host draws it and stores it there, every peer loads it into LobbyGameRecord.seed.
void     NetSeedStore(uint8_t* place0, uint32_t seed);
uint32_t NetSeedLoad(const uint8_t* place0);
uint32_t NetSeedDraw();               // 0..255

// What the network code shows over the game, installed by the view at start-up
// (ViewInstallHooks): a notice line, a chat line from a peer, the end of the network wait and
// the failure box. Not installed (tests of the protocol alone): nothing is shown.
extern void (*gNetShowNotice)(const char16_t* line);
extern void (*gNetShowChat)(const char16_t* line);
extern void (*gNetWaitLeave)();
extern void (*gNetShowFailure)();
extern void (*gNetRefreshClocks)();   // the frame driver's RefreshClocks after a wait
void    NetSyncTick();
void    NetgameRead();
void    NetgameSendOrderAdd(const OrderRecord* order);
int     NetFlushSendBuffer();         // bytes sent
void    NetSendTime(double time);
void    NetCommonTime();
int32_t NetSlowestPlayerId();
int     NetPlayerIndex(int32_t netId);   // side 0..7, -1 when none
int     NetActivePlayers();
int     NetLocalIsLeader(int32_t skipId);
void    NetSendKeepAlive(int32_t netId);
void    NetSendResume();
void    NetSendLeave();
// Leaving a network game (or, as its host, ending it for everybody): tells the others at once.
// 1 when they were told; the caller then leaves lingering (NetTransportLeave) so it gets through.
int     NetTellLeaving(int endForAll);
void    NetSendControl(double value);
void    NetDropPlayer(int32_t netId);
void    NetDropPlayerVoted(int32_t netId);
void    NetDropVoteStart(int32_t netId);
void    NetVoteAgree(int32_t netId);
void    NetVoteDisagree(int32_t netId);
void    NetVoteCancel(int32_t netId);
void    NetSendPause(double time);
void    NetPauseForResync();
// While the encyclopaedia page runs over a game: step in game seconds per frame.
void    NetAnnounceAhead(double step);
// 1 when the lockstep no longer waits for the side (it left or was dropped).
int     NetPlayerGone(int slot);
// Chat: the text cut to 255 bytes, to the chosen recipients or to everybody.
void    NetSendChat(const char* text, uint32_t length);
void    NetSendChatAll(const char* text, uint32_t length);
void    ChatRecipientAdd(int side);
void    ChatRecipientRemove(int side);
void    ChatModeUpdate();
int     ChatRecipientsFromAllies(int value);   // returns value (an alliance hook)
void    VisionShareAll();             // the console's: every present side's sight
int     NetSyncWait();              // 1 after the wait; 0 when the session broke (closed)
void    NetSyncReset();
// A peer's consistency report: 0 when its checksum differs from the local one of that time
// (the mismatch goes to standard error and, once, to the message log), else 1.
int     NetSyncReport(int slot, double time, int32_t checksum);
// Each finished network step, from the frame driver: every 100th folds the state digest into
// the local checksum, compares the reports already in and sends the local one. 1 at a check.
int     NetStepDone();
extern int32_t gNetSyncMismatches;   // checks that found another peer's state differing
extern int32_t gNetSyncCompared;     // reports compared with a local checksum
extern int32_t gNetSyncChecks;       // local consistency checks made in this game

void    NetSendDropped(int32_t netId);

// Fills buffer with the next waiting datagram (at most *length bytes) and its sender's id;
// *length 0 when nothing waits.
int     NetTransportReceive(int32_t* senderId, uint8_t* buffer, int32_t* length);
int     NetTransportSend(const uint8_t* data, int32_t length);
int     NetTransportInit();           // 0, or negative on failure
void    NetTransportShutdown();
int     NetTransportPoll();           // negative when the connection is broken
int     NetTransportSync();           // ms to wait, negative on failure
void    NetTransportClose();
void    NetTransportDisconnect();
