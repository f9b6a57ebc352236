#!/usr/bin/perl
# A device or host that keeps talking whether anyone answers or not: it writes a head, then
# a file's bytes as fast as the far end takes them, then, after a pause, a last line; then
# it stays open and silent for a while and ends.
#
#   perl talker.pl --marks FILE --file BODY [--head HEX] [--tail HEX] [--pause MS]
#                  [--keep MS] [--held MS] [--rate BYTES] [--udp HOST:PORT [--datagram BYTES] [--gap US]]
#
# The bytes go to standard output (a terminal there is set to pass them as they are), or
# with --udp as datagrams: the head and the tail one
# each, the body in datagrams of --datagram bytes (1000), --gap microseconds apart (0).
# With --rate the body goes at that many bytes a second, a hundredth of it at a time, as a
# device that streams at its own pace sends it (never faster, slower while the far end
# holds it back).
# The head and the tail are written in hex, so that they pass any command line whole.
# The marks file gets a line for each step: "head", "held" (once, when a write has waited
# longer than --held milliseconds for the far end to take it), "sent" (the body has
# gone), "tail" and "end".
use strict;
use warnings;
use Fcntl;
use Getopt::Long;
use IO::Socket::INET;
use POSIX ();
use Time::HiRes qw(time usleep);

my ($marks, $file, $udp);
my ($head, $tail) = ('', '');
my ($pauseMs, $keepMs, $heldMs, $datagram, $gapUs, $rate) = (1000, 30000, 500, 1000, 0, 0);
GetOptions('marks=s' => \$marks, 'file=s' => \$file, 'head=s' => \$head, 'tail=s' => \$tail,
           'pause=i' => \$pauseMs, 'keep=i' => \$keepMs, 'held=i' => \$heldMs, 'udp=s' => \$udp,
           'datagram=i' => \$datagram, 'gap=i' => \$gapUs, 'rate=i' => \$rate) or die "bad options\n";
die "no marks file or no body file\n" unless defined $marks && defined $file;
$head = pack('H*', $head);
$tail = pack('H*', $tail);

sub mark {
    open(my $m, '>>', $marks) or die "$marks: $!\n";
    print $m "$_[0]\n";
    close $m;
}

open(my $in, '<:raw', $file) or die "$file: $!\n";
my $body = do { local $/; <$in> };
close $in;

my $held = 0;
my $out;
if (defined $udp) {
    $out = IO::Socket::INET->new(Proto => 'udp', PeerAddr => $udp) or die "udp $udp: $!\n";
} else {
    $out = \*STDOUT;
    if (-t $out) {
        # A device's bytes go out as they are: no CR before the line feeds, no echo.
        my $tty = POSIX::Termios->new;
        $tty->getattr(fileno($out)) or die "tcgetattr: $!\n";
        $tty->setoflag($tty->getoflag & ~POSIX::OPOST());
        $tty->setlflag($tty->getlflag & ~(POSIX::ECHO() | POSIX::ICANON()));
        $tty->setattr(fileno($out), POSIX::TCSANOW()) or die "tcsetattr: $!\n";
    }
    my $flags = fcntl($out, F_GETFL, 0) or die "fcntl: $!\n";
    fcntl($out, F_SETFL, $flags | O_NONBLOCK) or die "fcntl: $!\n";
}

# Writes all of a piece, waiting for the far end to take it.
sub put {
    my ($data) = @_;
    my $done = 0;
    while ($done < length $data) {
        my $n = syswrite($out, $data, length($data) - $done, $done);
        if (defined $n) {
            $done += $n;
            next;
        }
        die "write: $!\n" unless $!{EAGAIN} || $!{EWOULDBLOCK} || $!{EINTR};
        my $ready = '';
        vec($ready, fileno($out), 1) = 1;
        if (!select(undef, $ready, undef, $heldMs / 1000) && !$held) {
            $held = 1;
            mark('held');
        }
    }
}

# One datagram; a full send queue is waited out.
sub send_datagram {
    my ($data) = @_;
    until (defined send($out, $data, 0)) {
        die "send: $!\n" unless $!{ENOBUFS} || $!{EAGAIN} || $!{EINTR};
        usleep(1000);
    }
}

if (defined $udp) {
    send_datagram($head) if length $head;
    mark('head');
    for (my $at = 0; $at < length $body; $at += $datagram) {
        send_datagram(substr($body, $at, $datagram));
        usleep($gapUs) if $gapUs > 0;
    }
} elsif ($rate > 0) {
    put($head);
    mark('head');
    # Each piece waits for its time since the start: the pace holds over the whole body.
    my $piece = $rate / 100 < 1 ? 1 : int($rate / 100);
    my $start = time;
    for (my $at = 0; $at < length $body; $at += $piece) {
        my $due = $start + $at / $rate;
        my $wait = $due - time;
        usleep(int($wait * 1e6)) if $wait > 0;
        put(substr($body, $at, $piece));
    }
} else {
    put($head);
    mark('head');
    put($body);
}
mark('sent');
usleep($pauseMs * 1000);
if (defined $udp) {
    send_datagram($tail) if length $tail;
} else {
    put($tail);
}
mark('tail');
usleep($keepMs * 1000);
mark('end');
