# A transfer tool run on pipes by a peer script that stands between it and the line.
package ToolOnPipes;
use strict;
use warnings;
use Exporter 'import';
our @EXPORT = qw(start_tool put);

# Starts the tool (a command and its arguments); answers its pid, the pipe to its standard
# input and the pipe from its standard output. The script's own standard streams and both
# pipes carry bytes as they are; a closed pipe raises no signal.
sub start_tool
{
    my @tool = @_;
    pipe(my $toolIn, my $toTool) or die "pipe: $!\n";
    pipe(my $fromTool, my $toolOut) or die "pipe: $!\n";
    my $pid = fork() // die "fork: $!\n";
    if ($pid == 0) {
        open(STDIN, '<&', $toolIn) or die;
        open(STDOUT, '>&', $toolOut) or die;
        close($_) for ($toTool, $fromTool, $toolIn, $toolOut);
        exec(@tool) or die "exec $tool[0]: $!\n";
    }
    close($_) for ($toolIn, $toolOut);
    binmode($_) for (\*STDIN, \*STDOUT, $toTool, $fromTool);
    $SIG{PIPE} = 'IGNORE';
    return ($pid, $toTool, $fromTool);
}

# Writes all of data, unless the other end has gone.
sub put
{
    my ($fh, $data) = @_;
    while (length $data) {
        my $n = syswrite($fh, $data);
        return unless defined $n;
        substr($data, 0, $n) = '';
    }
}

1;
