// SPDX-License-Identifier: MIT
// A minimal X session manager (XSMP over ICE) for the tests: prints its SESSION_MANAGER
// address on the first line, registers every client, and on SIGUSR1 asks each to save
// itself, as a logout does (save type both, shutdown, no interaction). Prints one line per
// event: "registered", "save-yourself-done <success>", "closed".
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Caps both the client table and the accepted-connection table, so fds below is sized MOST * 2: up
// to MOST listeners plus up to MOST connections.
#define MOST 64

// Only the signal handler sets this; the main loop reads and clears it, so SmsSaveYourself is
// never called from signal context.
static volatile sig_atomic_t g_save_requested = 0;
// Registered clients, kept without gaps: close_connection moves the last entry into a freed slot.
static SmsConn g_clients[MOST];

static int g_client_count = 0;

static void on_usr1(int number) {
  (void)number;
  g_save_requested = 1;
}

// The library hands over the client's previous ID, so it is freed here; a fresh ID is generated
// whether or not one was given.
static Status register_client(SmsConn conn, SmPointer data, char* previous) {
  (void)data;
  free(previous);
  char* id = SmsGenerateClientID(conn);
  Status ok = SmsRegisterClientReply(conn, id);
  free(id);
  // Past MOST clients the reply is still sent, but the client is not stored, so SIGUSR1 sends it
  // no save request.
  if (g_client_count < MOST) g_clients[g_client_count++] = conn;
  printf("registered\n");
  fflush(stdout);
  return ok;
}

// Interaction is granted at once, so a client that asks is not left waiting.
static void interact_request(SmsConn conn, SmPointer data, int type) {
  (void)data, (void)type;
  SmsInteract(conn);
}
static void interact_done(SmsConn conn, SmPointer data, Bool cancel) {
  (void)conn, (void)data, (void)cancel;
}
// Saves a client asks for itself are not acted on; only SIGUSR1 starts one.
static void save_request(SmsConn conn, SmPointer data, int type, Bool shutdown, int style,
                         Bool fast, Bool global) {
  (void)conn, (void)data, (void)type, (void)shutdown, (void)style, (void)fast, (void)global;
}
// Phase 2 is granted at once; without the reply the client would wait and never report
// save-yourself-done.
static void phase2_request(SmsConn conn, SmPointer data) {
  (void)data;
  SmsSaveYourselfPhase2(conn);
}
// Prints 1 or 0 for the client's result, then completes the save so the client leaves its saving
// state.
static void save_done(SmsConn conn, SmPointer data, Bool success) {
  (void)conn, (void)data;
  printf("save-yourself-done %d\n", success ? 1 : 0);
  fflush(stdout);
  SmsSaveComplete(conn);
}
static void close_connection(SmsConn conn, SmPointer data, int count, char** reasons) {
  (void)data;
  SmFreeReasons(count, reasons);
  for (int i = 0; i < g_client_count; ++i) {
    // Swap with the last entry and shrink; each connection is stored at most once, so the order
    // does not matter.
    if (g_clients[i] == conn) g_clients[i] = g_clients[--g_client_count];
  }
  SmsCleanUp(conn);  // its ICE connection goes when the client hangs up
  printf("closed\n");
  fflush(stdout);
}
static void set_properties(SmsConn conn, SmPointer data, int count, SmProp** properties) {
  (void)conn, (void)data;
  for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
  free(properties);
}
static void delete_properties(SmsConn conn, SmPointer data, int count, char** names) {
  (void)conn, (void)data;
  for (int i = 0; i < count; ++i) free(names[i]);
  free(names);
}
static void get_properties(SmsConn conn, SmPointer data) {
  (void)data;
  SmsReturnProperties(conn, 0, NULL);
}

// Every connecting client gets the same callback table; the mask must name each callback set, and
// returning 1 accepts the client.
static Status new_client(SmsConn conn, SmPointer data, unsigned long* mask, SmsCallbacks* callbacks,
                         char** failure) {
  (void)conn, (void)data, (void)failure;
  memset(callbacks, 0, sizeof(*callbacks));
  callbacks->register_client.callback = register_client;
  callbacks->interact_request.callback = interact_request;
  callbacks->interact_done.callback = interact_done;
  callbacks->save_yourself_request.callback = save_request;
  callbacks->save_yourself_phase2_request.callback = phase2_request;
  callbacks->save_yourself_done.callback = save_done;
  callbacks->close_connection.callback = close_connection;
  callbacks->set_properties.callback = set_properties;
  callbacks->delete_properties.callback = delete_properties;
  callbacks->get_properties.callback = get_properties;
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
          SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
          SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
  return 1;
}

// No ICE authority file in a test: every client on this machine may connect, no other.
static Bool allow_host(char* host) {
  // The library's to free.
  return strncmp(host, "local/", 6) == 0 || strncmp(host, "unix/", 5) == 0 ? True : False;
}

int main(void) {
  char error[256];
  // allow_host also decides for the session protocol, since the tests supply no authority file.
  if (!SmsInitialize("kestrova-test", "1.0", new_client, NULL, allow_host, sizeof(error), error)) {
    fprintf(stderr, "SmsInitialize: %s\n", error);
    return 1;
  }
  int listen_count = 0;
  IceListenObj* listeners = NULL;
  if (!IceListenForConnections(&listen_count, &listeners, sizeof(error), error)) {
    fprintf(stderr, "IceListenForConnections: %s\n", error);
    return 1;
  }
  // The same check on each listener, so the ICE connection itself is accepted too.
  for (int i = 0; i < listen_count; ++i) IceSetHostBasedAuthProc(listeners[i], allow_host);
  // The listeners' addresses joined into the one list SESSION_MANAGER expects; the tests read it
  // as the first line.
  char* address = IceComposeNetworkIdList(listen_count, listeners);
  printf("%s\n", address);
  fflush(stdout);
  free(address);
  // sa_flags stays zero: a SIGUSR1 during poll makes it return -1, the loop continues and sees the
  // flag at once.
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_handler = on_usr1;
  sigaction(SIGUSR1, &action, NULL);

  IceConn connections[MOST];
  int connection_count = 0;
  for (;;) {
    if (g_save_requested) {
      g_save_requested = 0;
      for (int i = 0; i < g_client_count; ++i) {
        // Replies arrive later through save_done, once the client's messages are processed below.
        SmsSaveYourself(g_clients[i], SmSaveBoth, True, SmInteractStyleNone, False);
      }
    }
    struct pollfd fds[MOST * 2];
    int n = 0;
    for (int i = 0; i < listen_count && n < MOST; ++i) {
      fds[n++] = {IceGetListenConnectionNumber(listeners[i]), POLLIN, 0};
    }
    for (int i = 0; i < connection_count; ++i)
      fds[n++] = {IceConnectionNumber(connections[i]), POLLIN, 0};
    // Timeouts and interrupted polls both go back to the flag check; 200 ms bounds each wait.
    if (poll(fds, (nfds_t)n, 200) <= 0) continue;
    for (int i = 0; i < listen_count; ++i) {
      // The first listen_count entries of fds are the listeners, in the order they were added.
      if (!fds[i].revents) continue;
      IceAcceptStatus status;
      IceConn connection = IceAcceptConnection(listeners[i], &status);
      if (connection && connection_count < MOST) connections[connection_count++] = connection;
    }
    for (int i = 0; i < connection_count; ++i) {
      if (!fds[listen_count + i].revents) continue;
      // Dispatches incoming messages to the callbacks that new_client installed for this
      // connection.
      if (IceProcessMessages(connections[i], NULL, NULL) == IceProcessMessagesIOError ||
          IceConnectionStatus(connections[i]) == IceConnectIOError) {
        // Close without negotiating with a peer that is already gone.
        IceSetShutdownNegotiation(connections[i], False);
        IceCloseConnection(connections[i]);
        connections[i] = connections[--connection_count];
        break;  // the poll set no longer matches; poll again
      }
    }
  }
}
