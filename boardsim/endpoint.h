// Where the simulated board meets the PC: a pseudo-terminal or a loopback TCP port. An endpoint
// can vanish and come back (an unplugged adapter, a dropped network link); the run loop reads
// and writes its data descriptor, which is -1 while no PC can be reached.
#pragma once

#include <cstddef>
#include <string>

namespace vorn::boardsim {

class Endpoint {
public:
    virtual ~Endpoint() = default;
    // Makes the device (or listening port) appear. False with a message on failure.
    virtual bool open(std::string& error) = 0;
    // Makes it vanish: the PC sees a hang-up.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The line printed on standard output when the endpoint appears: the device path, or
    // "127.0.0.1 PORT".
    virtual std::string announcement() const = 0;
    // Descriptor to read and write the PC's bytes; -1 when no PC is connected.
    virtual int dataFd() const = 0;
    // Descriptor that becomes readable when a PC connects; -1 when there is none.
    virtual int listenFd() const { return -1; }
    // Takes a waiting connection; true when it became the data connection.
    virtual bool acceptClient() { return false; }
    // The PC's connection ended or is to be hung up. A pseudo-terminal vanishes instead.
    virtual void dropClient() { close(); }
    // True when the connected PC has closed its side, even if that end of file is not read yet.
    virtual bool clientHungUp() const { return false; }
    // Bytes written that the PC has not taken yet; a hang-up waits for them, as on a real line.
    virtual std::size_t unreadByPeer() const { return 0; }
};

}  // namespace vorn::boardsim
