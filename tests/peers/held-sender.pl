#!/usr/bin/perl
# Runs a transfer tool on pipes as a sender that the line holds back: the tool's first bytes
# go out at once, then the rest waits until the line brings the other end's cancel, however
# fast the machine. What the line brings always reaches the tool; once released, the tool's
# output flows freely again, so that it reads the cancel and gives up by itself.
#
#   perl held-sender.pl --pass BYTES --release HEX -- TOOL ARGS...
#
# --pass:    how many bytes of the tool's output go out before the hold.
# --release: a pattern (a Perl regular expression, written in hex so that it passes any
#            command line whole) that, found in what the line brought, ends the hold (or
#            keeps it from beginning).
# A line "held N" on standard error says that the hold began after N bytes; "released" that
# it ended.
use strict;
use warnings;
use Getopt::Long;
use IO::Select;
use FindBin;
use lib $FindBin::Bin;
use ToolOnPipes;

my ($pass, $release);
GetOptions('pass=i' => \$pass, 'release=s' => \$release) or die "bad options\n";
my @tool = @ARGV;
die "no --pass, no --release or no tool\n" unless defined $pass && defined $release && @tool;
$release = pack('H*', $release);

my ($pid, $toTool, $fromTool) = start_tool(@tool);
STDERR->autoflush(1);

my $sent = 0;
my $holding = 0;   # the hold has begun (it comes once)
my $held;          # output kept back while the hold lasts (undef: no hold)
my $heard = '';    # the end of what the line brought
my $cancelled = 0; # the line brought the release pattern
my $lines = IO::Select->new(\*STDIN, $fromTool);
my $toolOpen = 1;
while ($toolOpen || defined $held) {
    my @ready = $lines->can_read();
    last unless @ready;
    for my $fh (@ready) {
        my $n = sysread($fh, my $data, 65536);
        if (fileno($fh) == fileno(STDIN)) {
            if (!$n) {
                # The line is gone: the tool reads the end of its input, and one still held
                # back meets a closed pipe.
                $lines->remove(\*STDIN);
                close($toTool);
                if (defined $held) {
                    undef $held;
                    close($fromTool);
                    $toolOpen = 0;
                }
                next;
            }
            put($toTool, $data);
            $heard .= $data;
            $heard = substr($heard, -4096) if length $heard > 4096;
            $cancelled ||= $heard =~ /$release/s;
            next unless defined $held && $cancelled;
            print STDERR "released\n";
            put(\*STDOUT, $held);
            undef $held;
            $lines->add($fromTool) if $toolOpen;
            next;
        }
        if (!$n) {
            $toolOpen = 0;
            $lines->remove($fromTool);
            next;
        }
        if ($holding || $cancelled || $sent + length($data) <= $pass) {
            $sent += length $data;
            put(\*STDOUT, $data);
            next;
        }
        # The hold begins inside this piece: what fits goes, the rest waits, and the tool
        # is no longer read (it blocks on a full pipe).
        my $fits = $pass - $sent;
        put(\*STDOUT, substr($data, 0, $fits));
        $sent = $pass;
        $holding = 1;
        $held = substr($data, $fits);
        $lines->remove($fromTool);
        print STDERR "held $pass\n";
    }
}
close($toTool) if $toTool->opened;
waitpid($pid, 0);
exit($? >> 8);
