/* sockprog.c: the boot benchmark's baseline: a small program that opens a
 * Unix-domain socket, connects to the path it is given and exits. */
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char** argv) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 1;
    if (argc > 1) {
        struct sockaddr_un a;
        memset(&a, 0, sizeof a);
        a.sun_family = AF_UNIX;
        strncpy(a.sun_path, argv[1], sizeof a.sun_path - 1);
        if (connect(fd, (struct sockaddr*)&a, sizeof a) != 0) return 2;
    }
    close(fd);
    return 0;
}
